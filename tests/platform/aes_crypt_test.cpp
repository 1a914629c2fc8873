/*
 * Checks the reading and writing of password-sealed containers in memory, from a device and
 * through files. One fixed container, with its password and text, is both the sample to read and
 * the expected output, and the damage test alters copies of it. Other tests seal their own text
 * and read it back. Failures must arrive as AesCryptError, and where the cause matters the test
 * also looks for words in its message.
 */
#include "platform/aes_crypt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/file_size_limit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

namespace velmar {
namespace {

// Characters outside ASCII reveal a wrong conversion of the password to bytes, which plain letters
// could hide.
const QString katPassword = QString::fromUtf8("Schlüssel ✓ 39");
const QByteArray katPlain = QByteArrayLiteral("{\n  \"obj_id\": [\n    256\n  ]\n}");

// Written by an independent AES Crypt v2 writer (Python, hashlib and the cryptography package,
// from the public file format) with public IV 00..0F, session IV 10..1F, session key 20..3F.
const QByteArray katContainer = QByteArray::fromHex(
    "41455302000016435245415445445f42590056656c6d61722074657374008000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000102030405060708090a0b0c0d0e0f5e111ea479ea3d9e4eb9bc"
    "67e0ad8bf30c461e06aab56dff851885fa410e7abdc7ecb8ef0ca4b9a660b7ba446b10f974a2901369efe96bed7238"
    "92a25c894daacef4bd9c5c1a6ee58ac901f21b4c8ef1758bad89058357c813a3246661ac799a68d36b98e07e7319d7"
    "a32b85378d903e0dd1732d7607464d5c69c7ddda485ff7afb6aabdde54bd270b4423dede7ad91105");

AesCrypt::Randomness katRandomness() {
    QByteArray all;
    for (int i = 0; i < 64; ++i)
        all.append(char(i));
    // The cuts give 00..0F, 10..1F and 20..3F, the values the fixed container was made with.
    // Another split or order would break the byte-for-byte comparison.
    return {all.mid(0, 16), all.mid(16, 16), all.mid(32, 32)};
}

TEST(AesCryptTest, ReadsAContainerWrittenByAnotherImplementation) {
    EXPECT_EQ(AesCrypt::decrypt(katContainer, katPassword), katPlain);
}

TEST(AesCryptTest, WritesByteForByteWhatAnotherImplementationWrites) {
    EXPECT_EQ(
        AesCrypt::encrypt(katPlain, katPassword, QStringLiteral("Velmar test"), katRandomness()),
        katContainer);
}

TEST(AesCryptTest, RoundTripsEveryLengthAroundTheBlockSize) {
    for (const int size : {0, 1, 15, 16, 17, 31, 32, 33, 1000}) {
        SCOPED_TRACE(size);
        QByteArray plain(size, '\0');
        // Neighbouring blocks differ by 16 * 7 = 112 at each position, so a swapped or repeated
        // block shows.
        for (int i = 0; i < size; ++i)
            plain[i] = char(i * 7 + 3);
        const QByteArray container = AesCrypt::encrypt(plain, QStringLiteral("pw"), "test");
        EXPECT_EQ(AesCrypt::decrypt(container, QStringLiteral("pw")), plain);
        // The header carries the creator extension.
        EXPECT_TRUE(container.mid(7, 15) == QByteArrayLiteral("CREATED_BY\0test"));
    }
}

// A large body is read and deciphered a piece at a time; the pieces meet at every kind of
// boundary, and a change in the last piece is still found.
TEST(AesCryptTest, ReadsALargeFileAPieceAtATime) {
    QTemporaryDir dir;
    const QString path = dir.filePath("large.json");
    // The sizes below end one byte before, on and one byte after a boundary at 262144 bytes, and
    // 17 bytes into a fourth piece. The value only aims the test: a reader using other pieces
    // could still pass, but these edges would no longer be the ones tried.
    constexpr int piece = 256 << 10;
    for (const int size : {piece - 1, piece, piece + 1, 3 * piece + 17}) {
        SCOPED_TRACE(size);
        QByteArray plain(size, Qt::Uninitialized);
        // Without the i / 4096 term the pattern would repeat every 256 bytes and all pieces would
        // look alike. With it, bytes at the same place in successive pieces differ by 64, so a
        // piece read twice or out of order shows.
        for (int i = 0; i < size; ++i)
            plain[i] = char(i * 131 + i / 4096);
        AesCrypt::writeFile(path, plain, "pw", "test");
        EXPECT_EQ(AesCrypt::readFile(path, "pw"), plain);

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // A container ends with a 32-byte check value after one size byte, so 40 bytes from the
        // end lies in the last cipher block.
        ASSERT_TRUE(file.seek(file.size() - 40));
        // peek() leaves the position where it is, so the write lands on the byte just read.
        const char changed = char(file.peek(1).at(0) ^ 1);
        file.write(&changed, 1);
        // Closing flushes the changed byte before readFile() opens the path again.
        file.close();
        try {
            AesCrypt::readFile(path, "pw");
            // Unlike FAIL(), this does not leave the test, so the remaining sizes are still tried.
            ADD_FAILURE() << "no error";
        } catch (const AesCryptError& error) {
            EXPECT_NE(std::string(error.what()).find("fails the check"), std::string::npos);
        }
    }
}

// A device that gives its first bytes and then fails, as a file cut on a network share does.
class FailingDevice : public QIODevice {
public:
    // Reads succeed only up to the offset readable, which must not exceed the size of data, as
    // readData() checks no other bound before it copies.
    FailingDevice(QByteArray data, qint64 readable) : _data(std::move(data)), _readable(readable) {}
    qint64 size() const override { return _data.size(); }
    // Random access makes QIODevice keep pos(), which readData() uses as its offset into the data.
    // For a sequential device pos() stays 0.
    bool isSequential() const override { return false; }

protected:
    qint64 readData(char* out, qint64 count) override {
        // A request that crosses the limit fails whole instead of giving a short count. With
        // 300000 readable bytes, asking for 100000 at 262144 fails although 37856 could still be
        // given.
        if (pos() + count > _readable)
            return -1;
        std::memcpy(out, _data.constData() + pos(), size_t(count));
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray _data;
    qint64 _readable;
};

TEST(AesCryptTest, ADeviceThatFailsWhileTheBodyIsReadGivesNoText) {
    QByteArray plain(600000, 'x');
    const QByteArray container = AesCrypt::encrypt(plain, "pw", "test");
    // The limits fall in the header, in the middle of the body and just before the last byte of
    // the closing check value. In the last case nearly everything can be read, but the text must
    // still not be returned.
    for (const qint64 readable : {qint64(100), qint64(300000), container.size() - 1}) {
        SCOPED_TRACE(readable);
        FailingDevice device(container, readable);
        // With buffering, QIODevice may ask for a whole buffer rather than the bytes wanted, and
        // this device would refuse that near its end even when nothing is cut off.
        ASSERT_TRUE(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        EXPECT_THROW(AesCrypt::decrypt(device, "pw"), AesCryptError);
    }
    // The same device without a cut must work, which shows that the errors above come from the
    // limit and not from the class.
    FailingDevice whole(container, container.size());
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    EXPECT_EQ(AesCrypt::decrypt(whole, "pw"), plain);
}

TEST(AesCryptTest, FreshRandomSessionValuesEachTime) {
    const QByteArray plain("same text");
    // Text, password and creator are equal, so only the fresh session values can make the two
    // containers differ.
    EXPECT_NE(AesCrypt::encrypt(plain, "pw", "t"), AesCrypt::encrypt(plain, "pw", "t"));
}

TEST(AesCryptTest, WrongPasswordIsAnErrorNotEmptyText) {
    try {
        AesCrypt::decrypt(katContainer, QStringLiteral("wrong"));
        FAIL() << "no error";
    } catch (const AesCryptError& error) {
        EXPECT_NE(std::string(error.what()).find("password is wrong"), std::string::npos);
    }
}

TEST(AesCryptTest, DamagedContainersAreRejected) {
    struct Case {
        const char* name;
        QByteArray container;
    };
    QByteArray flippedBody = katContainer;
    flippedBody[flippedBody.size() - 40] = char(flippedBody[flippedBody.size() - 40] ^ 1);
    QByteArray flippedSession = katContainer;
    flippedSession[170] = char(flippedSession[170] ^ 0x80);
    QByteArray otherVersion = katContainer;
    // Byte 3, after the letters AES, holds the format version, which is 2 in the fixed container.
    otherVersion[3] = 1;
    QByteArray badSizeByte = katContainer;
    // The size byte stands just before the 32-byte check value and tells how many bytes of the
    // last block count.
    badSizeByte[badSizeByte.size() - 33] = char(0x0F);
    // The extension case announces FFFF, or 65535, bytes and then ends, so the length must be
    // compared with what is left.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"not AES Crypt", QByteArray("{\"a\": 1}")},
        {"other version", otherVersion},
        {"truncated in header", katContainer.left(100)},
        {"truncated in body", katContainer.left(katContainer.size() - 20)},
        {"extension runs past the end", QByteArray::fromHex("4145530200ffff")},
        {"body altered", flippedBody},
        {"session block altered", flippedSession},
        {"one byte appended", katContainer + 'x'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(AesCrypt::decrypt(c.container, katPassword), AesCryptError);
    }
    // The size byte is not sealed by the format: a wrong one changes how much of the last block
    // counts, but never reads outside it.
    const QByteArray longer = AesCrypt::decrypt(badSizeByte, katPassword);
    // The text has 29 bytes in two blocks. A size byte of 15 instead of 13 gives 16 + 15 = 31, the
    // text and two bytes of fill.
    EXPECT_EQ(longer.size(), 31);
    EXPECT_TRUE(longer.startsWith(katPlain));
}

TEST(AesCryptTest, WriteFileReplacesAndAFailedWriteKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("db.json");
    AesCrypt::writeFile(path, "first", "pw", "test");
    AesCrypt::writeFile(path, "second", "pw", "test");
    EXPECT_EQ(AesCrypt::readFile(path, "pw"), QByteArray("second"));
    // A missing folder is not created but reported.
    EXPECT_THROW(AesCrypt::writeFile(dir.filePath("missing/db.json"), "x", "pw", "t"),
                 AesCryptError);
    EXPECT_THROW(AesCrypt::readFile(dir.filePath("absent.json"), "pw"), AesCryptError);

    // A small container stays in the file's buffer until the rename: a full disk used to leave
    // an empty file in its place.
    EXPECT_EQ(test::runWithFileSizeLimit(16,
                                         [&] {
                                             // The outcome leaves the limited run as a number: 1
                                             // for a write that claimed success, 0 for the
                                             // expected error.
                                             try {
                                                 AesCrypt::writeFile(path, "third", "pw", "test");
                                                 return 1;
                                             } catch (const AesCryptError&) {
                                                 return 0;
                                             }
                                         }),
              0);
    EXPECT_EQ(AesCrypt::readFile(path, "pw"), QByteArray("second"));

    if (getuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    // The file itself stays writable and only its folder is locked, so a writer that overwrote the
    // file in place would succeed here. The error shows that the write needs a new entry in the
    // folder.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_THROW(AesCrypt::writeFile(path, "third", "pw", "test"), AesCryptError);
    // Without write permission on the folder QTemporaryDir could not remove the file in it at the
    // end.
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(AesCrypt::readFile(path, "pw"), QByteArray("second"));
}

} // namespace
} // namespace velmar
