/*
 * Checks AES in CBC mode against published vectors, then the PKCS#7 layer above it and the
 * refusals. Each test builds its own cipher from the shared key and vector, so no test depends on
 * another. The block calls are held to known bytes, so the fill test can make do with a round trip
 * and a length.
 */
#include "platform/aes_cbc.h"

#include <gtest/gtest.h>

namespace velmar {
namespace {

// NIST SP 800-38A, F.2.1: AES-128-CBC, the first two blocks.
const QByteArray NistKey = QByteArray::fromHex("2b7e151628aed2a6abf7158809cf4f3c");
const QByteArray NistIv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
const QByteArray NistPlain =
    QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
const QByteArray NistCipher =
    QByteArray::fromHex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");

TEST(AesCbc, EnciphersAndDeciphersWholeBlocksAsTheStandardSays) {
    const AesCbc cipher(NistKey, NistIv);
    EXPECT_EQ(cipher.encryptBlocks(NistPlain).toHex(), NistCipher.toHex());
    EXPECT_EQ(cipher.decryptBlocks(NistCipher).toHex(), NistPlain.toHex());
}

TEST(AesCbc, EveryCallStartsAgainFromTheVector) {
    const AesCbc cipher(NistKey, NistIv);
    const QByteArray first = cipher.encryptBlocks(NistPlain.left(16));
    // A cipher that kept its last block as the next vector would give another result here.
    EXPECT_EQ(cipher.encryptBlocks(NistPlain.left(16)), first);
    EXPECT_EQ(first.toHex(), NistCipher.left(16).toHex());
}

TEST(AesCbc, Pkcs7FillRoundTripsAndAlwaysAddsOneToSixteenBytes) {
    const AesCbc cipher(NistKey, NistIv);
    for (int length : {0, 1, 15, 16, 17, 31, 32}) {
        const QByteArray plain(length, 'x');
        const QByteArray enciphered = cipher.encryptPkcs7(plain);
        // Integer division gives 16 bytes for length 15, with one byte of fill, and 32 for length
        // 16, where the fill is a whole block.
        EXPECT_EQ(enciphered.size(), (length / 16 + 1) * 16) << length;
        EXPECT_EQ(cipher.decryptPkcs7(enciphered), plain) << length;
    }
}

TEST(AesCbc, RefusesWhatItCannotDo) {
    EXPECT_THROW(AesCbc(QByteArray(15, 'k'), NistIv), AesCbcError);
    EXPECT_THROW(AesCbc(NistKey, QByteArray(17, 'v')), AesCbcError);
    const AesCbc cipher(NistKey, NistIv);
    EXPECT_THROW(cipher.encryptBlocks(QByteArray(15, 'x')), AesCbcError);
    EXPECT_THROW(cipher.decryptPkcs7(QByteArray()), AesCbcError);
    // Twenty bytes are neither empty nor a whole number of blocks.
    EXPECT_THROW(cipher.decryptPkcs7(QByteArray(20, 'x')), AesCbcError);
    // Whole blocks without a valid fill: the NIST text was enciphered without one.
    EXPECT_THROW(cipher.decryptPkcs7(NistCipher), AesCbcError);
}

} // namespace
} // namespace velmar
