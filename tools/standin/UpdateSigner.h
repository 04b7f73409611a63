// A publisher's signing key for the stand-in's program updates, made with OpenSSL in-process: the
// stand-in serves each update file with a detached signature ("<file's URL>.sig") made by it, and
// the client trusts its public key through the UpdaterPublisherKey setting.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace rf::standin {

class UpdateSigner {
public:
    enum class KeyType { Ed25519, EcP256, Rsa2048 };
    // A fresh key of the type (each signer has its own).
    explicit UpdateSigner(KeyType type = KeyType::Ed25519);
    ~UpdateSigner();
    UpdateSigner(const UpdateSigner&) = delete;
    UpdateSigner& operator=(const UpdateSigner&) = delete;

    bool Ok() const { return key_ != nullptr; }
    // The public key as PEM lines, and as the one line roomfinch.conf holds ("\n" between lines).
    std::string PublicKeyPem() const;
    std::string PublicKeySetting() const;
    // The raw signature of data (Ed25519 over the data, the other types over its SHA-256); empty
    // when signing fails.
    std::string Sign(std::string_view data) const;

private:
    struct Key;
    std::unique_ptr<Key> key_;
};

}  // namespace rf::standin
