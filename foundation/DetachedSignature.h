// Detached signatures of downloaded files, checked with OpenSSL against a publisher's public key.
//
// The key is a PEM public key (SubjectPublicKeyInfo: "-----BEGIN PUBLIC KEY-----"); its type decides
// the check: Ed25519 and Ed448 sign the data itself, RSA and EC keys a SHA-256 digest of it. Since
// roomfinch.conf holds one line per setting, the PEM may be written on one line: blanks, tabs and
// the two characters "\n" between its parts are taken as line breaks. The signature is the raw
// signature bytes (what `openssl pkeyutl -sign -rawin` gives for Ed25519, `openssl dgst -sha256
// -sign` for RSA and EC).
#pragma once

#include <string>
#include <string_view>

namespace rf {

// True only when `signature` is a valid signature of `data` by the key. A key that cannot be read,
// an empty signature or any failure of OpenSSL is false; `error` (when given) then says why.
bool VerifyDetachedSignature(std::string_view data, std::string_view signature, std::string_view publicKeyPem,
                             std::string* error = nullptr);

// The same for the contents of two files: the signed file and its signature file. A file that
// cannot be read is false.
bool VerifyFileSignature(const std::string& path, const std::string& signaturePath, std::string_view publicKeyPem,
                         std::string* error = nullptr);

}  // namespace rf
