/*
 * Checks how a command becomes the enciphered frame for the box, and where the cipher takes its
 * key and vector from. The text is turned into bytes, put behind its length, filled with zeros and
 * enciphered; the length of the enciphered part goes in front in clear. The settings test changes
 * stored values step by step, so the order of its calls matters.
 */
#include "boxlink/box_link_cipher.h"
#include "boxlink/box_link_keys.h"
#include "boxlink/command_frame.h"
#include "support/temporary_settings.h"

#include <gtest/gtest.h>

#include <QtEndian>

namespace velmar {
namespace {

const QByteArray TestKey("VelmarTestKey#01");
const QByteArray TestIv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");

TEST(CommandFrame, LengthsFollowTheBoxRule) {
    struct Case {
        int commandLength;
        int cipherLength;
        int frameLength;
        bool serialPause;
    };
    // Four length bytes plus the command make the plain size. A multiple of 16 stays as it is: 4 +
    // 12 = 16. Otherwise it is rounded up and one more block is added: 4 + 13 = 17 becomes 32 + 16
    // = 48. The frame is 4 bytes longer than that.
    const Case cases[] = {
        {0, 32, 36, false}, {12, 16, 20, false}, {13, 48, 52, false}, {44, 48, 52, false},
        {45, 80, 84, true}, {60, 64, 68, false}, {61, 96, 100, true}, {76, 80, 84, true},
    };
    const AesCbc cipher(TestKey, TestIv);
    const auto encipher = [&cipher](const QByteArray& plain) {
        return cipher.encryptBlocks(plain);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLength);
        EXPECT_EQ(commandFrameCipherLength(c.commandLength), c.cipherLength);
        const QByteArray frame = buildCommandFrame(QByteArray(c.commandLength, 'A'), encipher);
        // Stops the test on a wrong size, since the reads below need the frame's first four bytes.
        ASSERT_EQ(frame.size(), c.frameLength);
        EXPECT_EQ(qFromLittleEndian<quint32>(frame.constData()), quint32(c.cipherLength));
        // Enciphered sizes step by 16, so no frame size lies between 68, which needs no pause, and
        // 84, which does.
        EXPECT_EQ(needsSerialPause(frame.size()), c.serialPause);

        // The plain block: the length in clear, the command, zero fill.
        const QByteArray plain = cipher.decryptBlocks(frame.mid(4));
        EXPECT_EQ(qFromLittleEndian<quint32>(plain.constData()), quint32(c.commandLength));
        EXPECT_EQ(plain.mid(4, c.commandLength), QByteArray(c.commandLength, 'A'));
        EXPECT_EQ(plain.mid(4 + c.commandLength),
                  QByteArray(c.cipherLength - 4 - c.commandLength, '\0'));
    }
}

TEST(CommandFrame, MatchesAKnownAnswer) {
    // Computed apart from this code: openssl enc -aes-128-cbc -nopad over
    // 0D 00 00 00, "RESET_COMMAND" and 31 zero bytes.
    const QByteArray expected =
        QByteArray::fromHex("30000000"
                            "63dbda4144f90d75dee059a123c6136cc3a064ff5f4d9473b7e9ed6dd1e765df"
                            "4241c4aa3823afa50fd8a9fbc3b37835");
    const AesCbc cipher(TestKey, TestIv);
    const auto encipher = [&cipher](const QByteArray& plain) {
        return cipher.encryptBlocks(plain);
    };
    const QByteArray frame =
        buildCommandFrame(commandBytes(QStringLiteral("RESET_COMMAND")), encipher);
    EXPECT_EQ(frame.toHex(), expected.toHex());
    // Each frame starts again from the vector.
    EXPECT_EQ(buildCommandFrame(commandBytes(QStringLiteral("RESET_COMMAND")), encipher), frame);

    // An empty command still gives two blocks, 0x20 bytes: a zero length and 28 bytes of fill.
    const QByteArray empty =
        QByteArray::fromHex("20000000"
                            "9d2888107f1a871dd69752f2077f5bec9947680d1dfd94100d5e3f6581688701");
    EXPECT_EQ(buildCommandFrame({}, encipher).toHex(), empty.toHex());
}

TEST(CommandFrame, TextTravelsAsTheLowByteOfEachCodeUnit) {
    EXPECT_EQ(commandBytes(QStringLiteral("SEND_MESSAGE")), QByteArray("SEND_MESSAGE"));
    // U+0100 becomes 00 and U+20AC becomes AC, so characters above U+00FF lose their high byte.
    // The explicit size 3 is needed because the zero byte would otherwise end the literal.
    EXPECT_EQ(commandBytes(QString::fromUtf8("\u00e9\u0100\u20ac")), QByteArray("\xe9\x00\xac", 3));
}

TEST(BoxLinkCipher, TakesKeyAndVectorFromTheSettingsAndWritesTheDefaults) {
    test::TemporarySettings settings;
    // Must come before the reads below, since this call writes the defaults they look for.
    const AesCbc defaults = boxLinkCipher();
    const auto key = PrefService::getString(keys::BOX_LINK_KEY);
    const auto iv = PrefService::getString(keys::BOX_LINK_IV);
    ASSERT_TRUE(key && iv);
    EXPECT_EQ(key->size(), 16);
    EXPECT_EQ(QByteArray::fromHex(iv->toLatin1()).size(), 16);

    PrefService::setString(keys::BOX_LINK_KEY, QString::fromLatin1(TestKey));
    PrefService::setString(keys::BOX_LINK_IV, QString::fromLatin1(TestIv.toHex()));
    const QByteArray block(16, 'b');
    EXPECT_EQ(boxLinkCipher().encryptBlocks(block), AesCbc(TestKey, TestIv).encryptBlocks(block));
    EXPECT_NE(boxLinkCipher().encryptBlocks(block), defaults.encryptBlocks(block));

    // A damaged value is not used, and not overwritten either.
    PrefService::setString(keys::BOX_LINK_KEY, QStringLiteral("short"));
    // This text has the length of a valid vector but not its digits, so a check of the length
    // alone would let it through.
    PrefService::setString(keys::BOX_LINK_IV, QStringLiteral("not hex at all, 32 characters!!!"));
    EXPECT_EQ(boxLinkCipher().encryptBlocks(block), defaults.encryptBlocks(block));
    EXPECT_EQ(PrefService::getString(keys::BOX_LINK_KEY), QStringLiteral("short"));
}

} // namespace
} // namespace velmar
