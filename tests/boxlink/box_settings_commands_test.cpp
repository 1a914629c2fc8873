/*
 * Compares whole command texts for the box settings with the expected ones. A list entry goes out
 * as its position, the four ISO-TP identifiers as padded hexadecimal fields, and the LIN rate as a
 * padded field behind its command word. Input that cannot be encoded gives an empty result instead
 * of a command, which the EXPECT_FALSE lines check.
 */
#include "boxlink/box_settings_commands.h"

#include <gtest/gtest.h>

namespace velmar {
namespace {

namespace cmd = BoxSettingsCommands;

TEST(BoxSettingsCommandsTest, DropdownEntriesAreSentAsTheirPosition) {
    EXPECT_EQ(cmd::variantCommand(QStringLiteral("LIN Variant")), QStringLiteral("SET_VARIANTL"));
    EXPECT_EQ(cmd::variantCommand(QStringLiteral("CAN Variant")), QStringLiteral("SET_VARIANTC"));
    const struct {
        const char* word;
        const QStringList& list;
        const char* entry;
        const char* expected;
    } cases[] = {
        {cmd::CAN_BAUDRATE, cmd::canBaudRates(), "500KBITS", "CAN_BAUDRATE5"},
        {cmd::CAN_BAUDRATE, cmd::canBaudRates(), "50KBITS ", "CAN_BAUDRATE1"},
        {cmd::CAN_FD_BAUDRATE, cmd::dataBaudRates(), "CAN DATA 10M", "CAN_FD_BAUDRATE10"},
        {cmd::CAN_FD_NOMINAL_BAUDRATE, cmd::arbitrationBaudRates(), "CAN 1000K",
         "CAN_FD_Nominal_BAUDRATE3"},
        {cmd::CAN1_FD_PAYLOAD, cmd::payloadSizes(), "CAN_PLSIZE_64", "CAN1_FD_payload7"},
    };
    // The number at the end of each expected text is the entry's position, not its value, so
    // reordering a list would change what is sent for the same choice.
    for (const auto& c : cases)
        EXPECT_EQ(cmd::positionCommand(c.word, c.list, QString::fromLatin1(c.entry)),
                  QString::fromLatin1(c.expected))
            << c.entry;
    // Entries compare as exact texts: without its blank the entry is in no list.
    EXPECT_FALSE(cmd::positionCommand(cmd::CAN_BAUDRATE, cmd::canBaudRates(), "50KBITS"));
    EXPECT_EQ(cmd::securityLevels().size(), 20);
    EXPECT_EQ(cmd::securityLevels().last(), QStringLiteral("Security 20"));
}

TEST(BoxSettingsCommandsTest, IdentifiersMustBeHexadecimalAndArePadded) {
    // Each identifier fills eight characters: 0x500 becomes 00000500, and the four make 32
    // characters after the tag.
    EXPECT_EQ(cmd::isoTpCommand({"0x500", "0x501", "0x500", "0x501"}),
              QStringLiteral("ISOTP_TAG00000500000005010000050000000501"));
    // The case stays as typed; an upper-case prefix is a prefix too.
    EXPECT_EQ(cmd::isoTpCommand({"0x7E0", "0x7E8", "7e1", "0X7E9"}),
              QStringLiteral("ISOTP_TAG000007E0000007E8000007e1000007E9"));
    EXPECT_EQ(cmd::identifierField("0x1FFFFFFF"), QStringLiteral("1FFFFFFF"));
    // Just one prefix is taken off, so the second x in 0x0x500 is refused; blanks are not trimmed,
    // and nine digits exceed the field.
    for (const char* bad : {"", "0x", "7G0", "0x0x500", "123456789", " 500", "x500"})
        EXPECT_FALSE(cmd::identifierField(QString::fromLatin1(bad))) << bad;
    EXPECT_FALSE(cmd::isoTpCommand({"0x500", "0x501", "zz", "0x501"}));
    EXPECT_FALSE(cmd::isoTpCommand({"0x500", "0x501"}));
}

TEST(BoxSettingsCommandsTest, LinRateIsSentOnlyInItsRange) {
    EXPECT_EQ(cmd::linBaudCommand("19200"), QStringLiteral("LIN_BAUDRATE00019200"));
    // The digits go out as typed, not converted: 0x4B00 is 19200, yet the field carries 4B00.
    EXPECT_EQ(cmd::linBaudCommand("0x4B00"), QStringLiteral("LIN_BAUDRATE00004B00"));
    EXPECT_EQ(cmd::linBaudCommand("2400"), QStringLiteral("LIN_BAUDRATE00002400"));
    EXPECT_EQ(cmd::linBaudCommand("20000"), QStringLiteral("LIN_BAUDRATE00020000"));
    // The first two lie one step outside the accepted limits 2400 and 20000. The last two hold a
    // valid rate, but a sign or a blank is refused.
    for (const char* refused : {"2399", "20001", "25000", "abc", "", "0x", "+19200", "19200 "})
        EXPECT_FALSE(cmd::linBaudCommand(QString::fromLatin1(refused))) << refused;
}

} // namespace
} // namespace velmar
