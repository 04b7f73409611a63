/*
 * Checks detached signatures over data in memory and over files, with keys and signatures made on
 * the spot by UpdateSigner. For each key type a good signature is accepted with the key in both of
 * its text forms. Changed data, a changed, shortened or empty signature, another key and an
 * unreadable key are each refused, the key failures with an error text.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "foundation/DetachedSignature.h"
#include "platform/Folders.h"
#include "tools/standin/UpdateSigner.h"

using rf::standin::UpdateSigner;

namespace {

TEST(DetachedSignature, EachKeyTypeVerifiesItsOwnSignatureOnly) {
    // The length is given because the zero byte would end a plain C string after "updater": 7 + 1
    // + 5 + 1 = 14 bytes.
    const std::string data = std::string("updater\0bytes\x92", 14);
    for (UpdateSigner::KeyType type :
         {UpdateSigner::KeyType::Ed25519, UpdateSigner::KeyType::EcP256, UpdateSigner::KeyType::Rsa2048}) {
        SCOPED_TRACE(static_cast<int>(type));
        // Both signers use the same key type, so the refusal of the other key below comes from the
        // key itself and not from a different algorithm.
        UpdateSigner signer(type), other(type);
        ASSERT_TRUE(signer.Ok());
        const std::string sig = signer.Sign(data);
        ASSERT_FALSE(sig.empty());
        std::string error;
        // The PEM as written by OpenSSL, and as the one line of roomfinch.conf.
        EXPECT_TRUE(rf::VerifyDetachedSignature(data, sig, signer.PublicKeyPem(), &error)) << error;
        EXPECT_TRUE(rf::VerifyDetachedSignature(data, sig, signer.PublicKeySetting(), &error)) << error;

        std::string changed = data;
        changed[3] ^= 1;
        std::string flipped = sig;
        flipped[sig.size() / 2] ^= 1;
        EXPECT_FALSE(rf::VerifyDetachedSignature(changed, sig, signer.PublicKeyPem()));
        EXPECT_FALSE(rf::VerifyDetachedSignature(data, flipped, signer.PublicKeyPem()));
        EXPECT_FALSE(rf::VerifyDetachedSignature(data, sig.substr(0, sig.size() - 1), signer.PublicKeyPem()));
        EXPECT_FALSE(rf::VerifyDetachedSignature(data, "", signer.PublicKeyPem()));
        EXPECT_FALSE(rf::VerifyDetachedSignature(data, sig, other.PublicKeyPem(), &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(DetachedSignature, AKeyThatCannotBeReadVerifiesNothing) {
    UpdateSigner signer;
    const std::string sig = signer.Sign("x");
    std::string pem = signer.PublicKeyPem();
    const std::string cases[] = {
        "", "not a key", "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----",
        pem.substr(0, pem.size() / 2),  // no end marker
    };
    for (const std::string& key : cases) {
        // Fresh for each key, so a text left by the case before cannot satisfy the check.
        std::string error;
        EXPECT_FALSE(rf::VerifyDetachedSignature("x", sig, key, &error)) << key;
        EXPECT_FALSE(error.empty());
    }
}

TEST(DetachedSignature, FilesAreReadWhole) {
    const std::string folder = rf::MakePrivateTempFolder();
    UpdateSigner signer;
    const std::string data(100000, '\x7f');
    std::ofstream(folder + "f", std::ios::binary) << data;
    // Each temporary stream is closed at the end of its statement, so both files are complete on
    // disk before they are verified.
    std::ofstream(folder + "f.sig", std::ios::binary) << signer.Sign(data);
    EXPECT_TRUE(rf::VerifyFileSignature(folder + "f", folder + "f.sig", signer.PublicKeySetting()));
    EXPECT_FALSE(rf::VerifyFileSignature(folder + "f", folder + "missing.sig", signer.PublicKeySetting()));
    EXPECT_FALSE(rf::VerifyFileSignature(folder + "missing", folder + "f.sig", signer.PublicKeySetting()));
    rf::RemoveTree(folder);
}

}  // namespace
