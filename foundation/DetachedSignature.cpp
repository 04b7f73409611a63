/*
 * Checks a signature over a block of bytes with a PEM public key, through OpenSSL.
 * VerifyFileSignature reads both files into memory and passes them to VerifyDetachedSignature,
 * which rebuilds the PEM text, loads the key and verifies in one call. Failures go through Fail,
 * and true is returned only after OpenSSL has reported a match.
 */
#include "foundation/DetachedSignature.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace rf {
namespace {

// One deleter for three OpenSSL types: the overload follows the pointer type, so each early return
// frees what was made so far.
struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
};

// Clears the thread's OpenSSL error queue too, so that entries from this failure are not taken for
// those of a later call.
bool Fail(std::string* error, const char* what) {
    if (error) *error = what;
    ERR_clear_error();
    return false;
}

// The key as OpenSSL's PEM reader takes it: the marker lines on lines of their own and the base64
// text between them in lines of 64 characters.
std::string NormalisedPem(std::string_view text) {
    static constexpr std::string_view kBegin = "-----BEGIN PUBLIC KEY-----";
    static constexpr std::string_view kEnd = "-----END PUBLIC KEY-----";
    const std::size_t begin = text.find(kBegin);
    if (begin == std::string_view::npos) return std::string();
    const std::size_t bodyStart = begin + kBegin.size();
    const std::size_t end = text.find(kEnd, bodyStart);
    if (end == std::string_view::npos) return std::string();
    std::string body;
    for (std::size_t i = bodyStart; i < end; ++i) {
        const char c = text[i];
        // A backslash followed by the letter n, as in a key written on one line, counts as a line
        // break and is dropped. The bound keeps the look-ahead inside the body.
        if (c == '\\' && i + 1 < end && text[i + 1] == 'n') {
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        body += c;
    }
    std::string pem(kBegin);
    pem += '\n';
    // A body of 100 characters gives lines of 64 and 36, since append stops at the end of the
    // text.
    for (std::size_t i = 0; i < body.size(); i += 64) {
        pem.append(body, i, 64);
        pem += '\n';
    }
    pem.append(kEnd);
    pem += '\n';
    return pem;
}

bool ReadWhole(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file counts as read and leaves `out` empty; an empty signature is turned down
    // later, by VerifyDetachedSignature.
    return !in.bad();
}

}  // namespace

bool VerifyDetachedSignature(std::string_view data, std::string_view signature, std::string_view publicKeyPem,
                             std::string* error) {
    const std::string pem = NormalisedPem(publicKeyPem);
    if (pem.empty()) return Fail(error, "the publisher key is not a PEM public key");
    // The BIO reads the bytes of `pem` in place, so `pem` must outlive it.
    std::unique_ptr<BIO, Free> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return Fail(error, "out of memory");
    std::unique_ptr<EVP_PKEY, Free> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key) return Fail(error, "the publisher key cannot be read");
    if (signature.empty()) return Fail(error, "the signature is empty");

    // Ed25519 and Ed448 take no digest; every other key type signs a SHA-256 digest.
    const int type = EVP_PKEY_get_base_id(key.get());
    const EVP_MD* md = (type == EVP_PKEY_ED25519 || type == EVP_PKEY_ED448) ? nullptr : EVP_sha256();
    std::unique_ptr<EVP_MD_CTX, Free> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, md, nullptr, key.get()) != 1)
        return Fail(error, "the publisher key cannot verify signatures");
    // The one-shot call is needed because Ed25519 and Ed448 cannot take the data in pieces.
    const int rc = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                                    signature.size(), reinterpret_cast<const unsigned char*>(data.data()), data.size());
    // OpenSSL returns 0 for a mismatch and may return a negative value for other errors, so
    // anything but 1 is a failure.
    if (rc != 1) return Fail(error, "the signature does not match");
    if (error) error->clear();
    return true;
}

bool VerifyFileSignature(const std::string& path, const std::string& signaturePath, std::string_view publicKeyPem,
                         std::string* error) {
    std::string data, signature;
    if (!ReadWhole(path, data)) return Fail(error, "the file cannot be read");
    if (!ReadWhole(signaturePath, signature)) return Fail(error, "the signature file cannot be read");
    return VerifyDetachedSignature(data, signature, publicKeyPem, error);
}

}  // namespace rf
