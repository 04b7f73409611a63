/*
 * Builds a two-level certificate chain on disk: a self-signed CA, then a server certificate signed
 * with the CA's key. The public function first tries to load the CA pair and makes a new one when
 * that fails, then turns the host names into one extension value and signs a fresh server key
 * pair. Both certificates start from the same half-filled template; the caller adds issuer and
 * extensions and signs last, because the signature covers all of them. Files are written under a
 * temporary name and renamed into place.
 */
#include "tools/standin/LocalCa.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "platform/Folders.h"

namespace rf::standin {
namespace {

// One deleter serves three OpenSSL types; overload resolution picks the matching free function, so
// early returns release whatever was made so far.
struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Free>;
using CertPtr = std::unique_ptr<X509, Free>;
using BioPtr = std::unique_ptr<BIO, Free>;

bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

KeyPtr NewKey() { return KeyPtr(EVP_EC_gen("P-256")); }

// Builds the extension from OpenSSL's configuration syntax. The context supplies both certificates
// because values such as "hash" and "keyid:always" are computed from them: `cert` needs its public
// key first, and `issuer` its own subject key identifier. X509_add_ext stores a copy, so the
// extension is freed here on success and failure alike.
bool AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) return false;
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// Returns an unsigned certificate with no issuer and no extensions; the caller must set those
// before X509_sign. The key is only borrowed, since X509_set_pubkey takes its own reference.
CertPtr NewCertificate(EVP_PKEY* key, const std::string& commonName, long days) {
    CertPtr cert(X509_new());
    if (!cert) return nullptr;
    // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the serial a positive DER INTEGER within 16 bytes: a first byte
    // of 0xFF becomes 0x7F.
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Validity begins a day in the past, so a client whose clock runs somewhat behind still
    // accepts a certificate made just now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24L * 3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 24L * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Roomfinch stand-in"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                               -1, 0);
    return cert;
}

// Writes either the key or the certificate, as `privateKey` says; the other pointer may be null.
// The rename replaces the target in one step, so a failed write leaves the earlier file as it was.
bool WritePem(const std::string& path, bool privateKey, EVP_PKEY* key, X509* cert) {
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, privateKey ? 0600 : 0644);
    if (fd < 0) return false;
    FILE* f = ::fdopen(fd, "w");
    // fdopen takes over the descriptor only when it succeeds, so on failure it must be closed by
    // hand.
    if (!f) {
        ::close(fd);
        return false;
    }
    bool ok = privateKey ? PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1
                         : PEM_write_X509(f, cert) == 1;
    // fclose stands first in the expression so that it runs even after a failed write. Its result
    // counts too, because buffered data may fail to reach the disk only at this point.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool LoadCa(const std::string& certPath, const std::string& keyPath, CertPtr& cert, KeyPtr& key) {
    BioPtr cb(BIO_new_file(certPath.c_str(), "r"));
    BioPtr kb(BIO_new_file(keyPath.c_str(), "r"));
    if (!cb || !kb) return false;
    cert.reset(PEM_read_bio_X509(cb.get(), nullptr, nullptr, nullptr));
    key.reset(PEM_read_bio_PrivateKey(kb.get(), nullptr, nullptr, nullptr));
    // A certificate and key that both parse but do not belong together are refused as well; the
    // caller then replaces both.
    return cert && key && X509_check_private_key(cert.get(), key.get()) == 1;
}

bool IsAddress(const std::string& name) {
    unsigned char buf[16];
    return inet_pton(AF_INET, name.c_str(), buf) == 1 || inet_pton(AF_INET6, name.c_str(), buf) == 1;
}

}  // namespace

bool MakeServerCertificate(const std::string& folder, const std::vector<std::string>& names, ServerCertificate& out,
                           std::string* error) {
    std::string dir = folder;
    // This test must come before back(), which is undefined on an empty string.
    if (dir.empty()) return Fail(error, "no certificate folder");
    if (dir.back() != '/') dir += '/';
    if (!MakeFolders(dir, 0700)) return Fail(error, "cannot make " + dir);
    out.caFile = dir + "ca.pem";
    out.certFile = dir + "server.pem";
    out.keyFile = dir + "server.key";
    std::string caKeyFile = dir + "ca.key";

    CertPtr ca;
    KeyPtr caKey;
    if (!LoadCa(out.caFile, caKeyFile, ca, caKey)) {
        caKey = NewKey();
        if (!caKey) return Fail(error, "cannot make the CA key");
        ca = NewCertificate(caKey.get(), "Roomfinch stand-in CA", 3650);
        if (!ca) return Fail(error, "cannot make the CA certificate");
        // Issuer equal to subject makes this the self-signed root.
        X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
        // The subject key identifier set here is what the server certificate's authority key
        // identifier later copies.
        if (!AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE") ||
            !AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
            !AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash") ||
            X509_sign(ca.get(), caKey.get(), EVP_sha256()) == 0)
            return Fail(error, "cannot sign the CA certificate");
        // If the second write fails, the new key sits beside a missing or older certificate;
        // LoadCa rejects that pair at the next start and a new CA is made.
        if (!WritePem(caKeyFile, true, caKey.get(), nullptr) || !WritePem(out.caFile, false, nullptr, ca.get()))
            return Fail(error, "cannot write the CA to " + dir);
    }

    std::string san;
    for (const std::string& n : names) {
        // A comma separates entries in the extension's syntax, so a name holding one would be read
        // as two. Such names are skipped silently, and it is an error only when none remain.
        if (n.empty() || n.find_first_of(", \t\r\n") != std::string::npos) continue;
        if (!san.empty()) san += ',';
        san += (IsAddress(n) ? "IP:" : "DNS:") + n;
    }
    if (san.empty()) return Fail(error, "no names for the server certificate");

    KeyPtr key = NewKey();
    if (!key) return Fail(error, "cannot make the server key");
    CertPtr cert = NewCertificate(key.get(), "Roomfinch stand-in", 825);
    if (!cert) return Fail(error, "cannot make the server certificate");
    // The issuer must equal the CA's subject, since clients find the signing certificate by that
    // name.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(ca.get()));
    if (!AddExtension(cert.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE") ||
        !AddExtension(cert.get(), ca.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment") ||
        !AddExtension(cert.get(), ca.get(), NID_ext_key_usage, "serverAuth") ||
        !AddExtension(cert.get(), ca.get(), NID_subject_alt_name, san) ||
        !AddExtension(cert.get(), ca.get(), NID_authority_key_identifier, "keyid:always") ||
        X509_sign(cert.get(), caKey.get(), EVP_sha256()) == 0)
        return Fail(error, "cannot sign the server certificate");
    if (!WritePem(out.keyFile, true, key.get(), nullptr) || !WritePem(out.certFile, false, nullptr, cert.get()))
        return Fail(error, "cannot write the server certificate to " + dir);
    return true;
}

}  // namespace rf::standin
