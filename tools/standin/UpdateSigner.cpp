/*
 * Makes a fresh key pair in memory, then hands out its public half as PEM text and signs data with
 * the private half. When key generation fails, key_ stays null and the export and signing methods
 * return empty strings, so check Ok() first.
 */
#include "tools/standin/UpdateSigner.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "foundation/TextUtil.h"

namespace rf::standin {

struct UpdateSigner::Key {
    EVP_PKEY* pkey = nullptr;
    bool digest = true;  // RSA and EC sign a SHA-256 digest; Ed25519 the data itself
    // EVP_PKEY_free accepts null, so a Key whose generation failed can be destroyed too.
    ~Key() { EVP_PKEY_free(pkey); }
};

UpdateSigner::UpdateSigner(KeyType type) {
    auto key = std::make_unique<Key>();
    switch (type) {
        case KeyType::Ed25519:
            key->pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
            key->digest = false;
            break;
        case KeyType::EcP256:
            key->pkey = EVP_EC_gen("P-256");
            break;
        case KeyType::Rsa2048:
            key->pkey = EVP_RSA_gen(2048);
            break;
    }
    if (key->pkey) key_ = std::move(key);
}

// Defined here because unique_ptr needs the complete Key to delete it, and the header only
// declares that type.
UpdateSigner::~UpdateSigner() = default;

std::string UpdateSigner::PublicKeyPem() const {
    if (!key_) return std::string();
    BIO* bio = BIO_new(BIO_s_mem());
    std::string pem;
    if (bio && PEM_write_bio_PUBKEY(bio, key_->pkey) == 1) {
        char* data = nullptr;
        // data points into the BIO's own memory, so the text is copied out before BIO_free.
        const long n = BIO_get_mem_data(bio, &data);
        if (n > 0) pem.assign(data, static_cast<std::size_t>(n));
    }
    BIO_free(bio);
    return pem;
}

std::string UpdateSigner::PublicKeySetting() const {
    std::string line = PublicKeyPem();
    while (!line.empty() && line.back() == '\n') line.pop_back();
    // Each line break becomes a backslash and an "n". The trailing ones are gone by now, so the
    // setting does not end in one.
    rf::ReplaceAll(line, "\n", "\\n");
    return line;
}

std::string UpdateSigner::Sign(std::string_view data) const {
    if (!key_) return std::string();
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    std::string signature;
    std::size_t length = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(data.data());
    // Ed25519 needs a null digest and the one-shot EVP_DigestSign. The first call, without a
    // buffer, only asks for the largest size.
    if (ctx && EVP_DigestSignInit(ctx, nullptr, key_->digest ? EVP_sha256() : nullptr, nullptr, key_->pkey) == 1 &&
        EVP_DigestSign(ctx, nullptr, &length, in, data.size()) == 1) {
        signature.resize(length);
        // This call sets length to the bytes written. A P-256 signature varies in size, up to 72
        // bytes, so the second resize cuts the unused end.
        if (EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length, in, data.size()) == 1)
            signature.resize(length);
        else
            signature.clear();
    }
    EVP_MD_CTX_free(ctx);
    return signature;
}

}  // namespace rf::standin
