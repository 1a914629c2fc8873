// The card area's texts, jumps, height table and transmit frames, without widgets.
#include "cards/card_height.h"
#include "cards/card_jump.h"
#include "cards/card_test_model.h"
#include "cards/card_texts.h"
#include "cards/transmit_frame.h"
#include "shell/pref_service.h"
#include "support/qt_print.h"
#include "support/temporary_settings.h"

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::test;

// The boundary lies just above 600: a width of 600 still takes the narrow fraction 0.8, while 601
// already takes 0.5.
TEST(CardTexts, ViewportFractionByWidth) {
    EXPECT_EQ(card_texts::viewportFraction(1200), 0.5);
    EXPECT_EQ(card_texts::viewportFraction(601), 0.5);
    EXPECT_EQ(card_texts::viewportFraction(600), 0.8);
    EXPECT_EQ(card_texts::viewportFraction(320), 0.8);
}

// A header with "CAN" in it collapses to the plain "TX Message:", while one without it moves the
// message name into the heading and loses the blank before the colon.
TEST(CardTexts, HeadingsOfCanAndLinHeaders) {
    EXPECT_EQ(card_texts::cardHeading("TX CAN Message  EngineData:  0x1A0"), "TX Message:");
    EXPECT_EQ(card_texts::cardHeading("TX Message DoorState :  0x10"), "TX DoorState:");
    // The part between "Message" and the colon comes back untrimmed: both leading blanks belong to
    // the result, so a comparison with a bare name has to trim first.
    EXPECT_EQ(card_texts::messageNamePart("TX CAN Message  EngineData:  0x1A0"), "  EngineData");
}

TEST(CardTexts, MaximumTextsAndRowTooltip) {
    TemporarySettings settings;
    // Unset, the notation switch follows NUMBER_TYPE as the trace sheet stores the two: a fresh
    // install ("Integer") shows decimal.
    EXPECT_EQ(card_texts::cardNotation(), Notation::Decimal);
    EXPECT_EQ(card_texts::rowTooltip(8, 8, Notation::Binary),
              "start index 8 ,length 8bits,max  11111111");
    // The maximum is 2^length - 1, padded to at least two digits: 4 bits give 15, shown as 0F, and
    // 1 bit gives 1, shown as 01.
    EXPECT_EQ(card_texts::fieldMaximumText(4, Notation::Hex), "0F");
    EXPECT_EQ(card_texts::fieldMaximumText(1, Notation::Binary), "01");
    EXPECT_EQ(card_texts::fieldMaximumText(64, Notation::Hex), "FFFFFFFFFFFFFFFF");
    // 2^64 - 1 does not fit a signed 64-bit integer, so the maximum has to be computed and printed
    // unsigned.
    EXPECT_EQ(card_texts::fieldMaximumText(64, Notation::Decimal), "18446744073709551615");
    PrefService::setString("NUMBER_TYPE", "Hex");
    EXPECT_EQ(card_texts::cardNotation(), Notation::Hex);
    PrefService::setString("NUMBER_TYPE", "Binary");
    EXPECT_EQ(card_texts::cardNotation(), Notation::Binary);
    // A stored false in integer/HEX wins over NUMBER_TYPE: "Binary" is still set here, yet the
    // notation is decimal.
    PrefService::setBool("integer/HEX", false);
    EXPECT_EQ(card_texts::cardNotation(), Notation::Decimal);
    PrefService::setBool("integer/HEX", true);
    // With the switch left on and NUMBER_TYPE gone the notation is binary, so a true integer/HEX
    // alone does not mean hex.
    PrefService::remove("NUMBER_TYPE");
    EXPECT_EQ(card_texts::cardNotation(), Notation::Binary);
}

TEST(TransmitFrame, EveryValueOfAFieldFitsItsTextLimit) {
    // A 16-bit field in binary; a 64-bit field line (which shows negative with its top bit set)
    // with its sign in every notation; 15 characters at least.
    const CardMessage message = testMessage("L", 0x6, 8, {{"Word", 16}, {"Bytes", 64}});
    EXPECT_EQ(transmit_frame::fieldTextLimit(message.fields[0], Notation::Binary, false), 16);
    // 64 binary digits and a sign make 65 characters, 16 hex digits and a sign make 17. In
    // decimal, -9223372036854775808 and 18446744073709551615 both take 20.
    EXPECT_EQ(transmit_frame::fieldTextLimit(message.fields[1], Notation::Binary, false), 65);
    EXPECT_EQ(transmit_frame::fieldTextLimit(message.fields[1], Notation::Hex, false), 17);
    EXPECT_EQ(transmit_frame::fieldTextLimit(message.fields[1], Notation::Decimal, false), 20);
    // 65535 needs only five characters, so the lower bound of 15 decides here.
    EXPECT_EQ(transmit_frame::fieldTextLimit(message.fields[0], Notation::Decimal, false), 15);
}

TEST(CardHeight, TableForTwelveRows) {
    CardHeight height;
    height.longPressPlus(12);
    EXPECT_EQ(height.value(), 580);
    height.longPressMinus();
    EXPECT_EQ(height.value(), 400);
    // Each tap adds 40, so five taps lead from 400 to 600. The last two change nothing because 600
    // is the limit for twelve rows, which lies above the 580 of the long press.
    for (double expected : {440, 480, 520, 560, 600, 600, 600}) {
        height.tapPlus(12);
        EXPECT_EQ(height.value(), expected);
    }
    height.tapMinus();
    EXPECT_EQ(height.value(), 560);
    // 400 is the floor, so the tap after the long press has no effect.
    height.longPressMinus();
    height.tapMinus();
    EXPECT_EQ(height.value(), 400);
}

TEST(CardJump, KeysMatchIdentifiersAndNamesExactly) {
    // The order matters: "Gateway1A0" and 0x11A0 both contain the key 1A0 and stand before the
    // real match at index 2, so a search by substring would return 0 or 1. Identifiers compare by
    // value, which makes letter case and leading zeros irrelevant.
    const CardModel model({testMessage("Gateway1A0", 0x050, 8, {{"A", 8}}),
                           testMessage("Wide", 0x11A0, 8, {{"A", 8}}),
                           testMessage("Light", 0x1A0, 8, {{"A", 8}}),
                           testMessage("EngineData", 0x100, 8, {{"A", 8}})},
                          false);
    EXPECT_EQ(card_jump::findCardForKey(model, "1A0"), 2);
    EXPECT_EQ(card_jump::findCardForKey(model, "1a0"), 2);
    EXPECT_EQ(card_jump::findCardForKey(model, "000001A0"), 2);
    EXPECT_EQ(card_jump::findCardForKey(model, "11A0"), 1);
    EXPECT_EQ(card_jump::findCardForKey(model, "EngineData"), 3);
    EXPECT_EQ(card_jump::findCardForKey(model, "A0"), -1);
    EXPECT_EQ(card_jump::findCardForKey(model, "Engine"), -1);
    EXPECT_EQ(card_jump::findCardForKey(model, ""), -1);
}

TEST(CardJump, PickedIdOfTitles) {
    // The pick is the third part between colons, with 0x removed if it is an identifier: here the
    // parts are "Engine", "EngineData" and "0x1A0". In the next title an additional colon shifts
    // the name into third place. With fewer than three parts the second argument is returned.
    EXPECT_EQ(card_jump::pickedIdOfTitle("Engine :   EngineData:  0x1A0", "X"), "1A0");
    EXPECT_EQ(card_jump::pickedIdOfTitle("sender  :  :   EngineData:  0x1A0", "X"), "EngineData");
    // A header with "Message" a second time cuts the title before the identifier.
    EXPECT_EQ(card_jump::pickedIdOfTitle("Engine :   Diag", "7DF"), "7DF");
    EXPECT_EQ(card_jump::pickedIdOfTitle("", "7DF"), "7DF");
}

namespace {

// The widths 8 + 32 + 24 add up to 64 bits, so the field lines cover the eight data bytes exactly.
CardMessage exampleMessage() {
    return testMessage("Light", 0x1A0, 8,
                       {{"Switch", 8}, {"Reserved_bits_0", 32}, {"Reserved_bits_1", 24}});
}

} // namespace

TEST(TransmitFrame, CommandOfTheExample) {
    // After the channel name come four hex digits of length (0008), eight of identifier (000001A0)
    // and two for each data byte (12, then seven times 00).
    EXPECT_EQ(transmit_frame::buildCommand(exampleMessage(), {"12", "0", "0"}, Notation::Hex, false,
                                           false, "channel1"),
              "SEND_MESSAGEchannel10008000001A01200000000000000");
    CardMessage lin = testMessage("Door", 0x10, 2, {{"A", 8}, {"B", 8}});
    // The LIN command leaves out the channel name although one is passed. The rest has the same
    // layout: 0002, 00000010, then the binary texts "1" and "10" as bytes 01 and 02.
    EXPECT_EQ(
        transmit_frame::buildCommand(lin, {"1", "10"}, Notation::Binary, false, true, "channel1"),
        "SEND_LIN_MESSAGE0002000000100102");
}

TEST(TransmitFrame, FieldsLandOnTheirBits) {
    CardMessage nibbles = testMessage("N", 0x1, 1, {{"Low", 4}, {"High", 4}});
    // Fields fill a byte from its lowest bit in list order: Low takes bits 0 to 3 and High bits 4
    // to 7, so 5 | (0xA << 4) gives A5.
    EXPECT_EQ(transmit_frame::buildData(nibbles, {"5", "A"}, Notation::Hex, false),
              QByteArray("\xA5", 1));
    // Empty and foreign texts count as 0; only the field's own bits are placed.
    EXPECT_EQ(transmit_frame::buildData(nibbles, {"", "1FF"}, Notation::Hex, false),
              QByteArray("\xF0", 1));
    // Neither "12" nor "3" is a binary number, so each text counts as 0 as a whole; the valid
    // leading 1 of "12" is not kept.
    EXPECT_EQ(transmit_frame::buildData(nibbles, {"12", "3"}, Notation::Binary, false),
              QByteArray("\x00", 1));
}

TEST(TransmitFrame, SendsExactlyTheDatabaseLength) {
    // Two data bytes and one 8-bit signal: the field lines cover four bytes, the frame has two.
    CardMessage shortMessage = testMessage("Short", 0x222, 2, {{"S", 8}, {"Reserved_bits_0", 24}});
    // The second field holds three bytes of FF, but only its first one lies within the two-byte
    // frame. The data is therefore 7F FF and the length digits say 0002.
    EXPECT_EQ(transmit_frame::buildCommand(shortMessage, {"7F", "FFFFFF"}, Notation::Hex, false,
                                           false, "channel0"),
              "SEND_MESSAGEchannel0000200000222"
              "7FFF");
}

TEST(TransmitFrame, WideFieldsReachTheirWholeRange) {
    CardMessage word = testMessage("W", 0x5, 2, {{"Word", 16}});
    EXPECT_EQ(transmit_frame::buildData(word, {"1111111111111111"}, Notation::Binary, false),
              QByteArray::fromHex("ffff"));
    CardMessage whole = testMessage("L", 0x6, 8, {{"Bytes", 64}});
    // All three texts stand for 2^64 - 1, so the eight bytes must come out as FF whichever
    // notation is parsed.
    for (const auto& [text, notation] :
         QList<std::pair<QString, Notation>>{{"FFFFFFFFFFFFFFFF", Notation::Hex},
                                             {"18446744073709551615", Notation::Decimal},
                                             {QString(64, '1'), Notation::Binary}})
        EXPECT_EQ(transmit_frame::buildData(whole, {text}, notation, false), QByteArray(8, '\xff'))
            << text.toStdString();
    // The lowest byte goes first: the 01 at the end of the text becomes byte 0 and the leading 80
    // becomes byte 7.
    EXPECT_EQ(transmit_frame::buildData(whole, {"8000000000000001"}, Notation::Hex, false),
              QByteArray::fromHex("0100000000000080"));
}

TEST(TransmitFrame, FieldChecks) {
    const CardMessage message = exampleMessage();
    // 300 exceeds the 8-bit maximum, so the text is replaced by 255 and the toast names the limit.
    // The nine binary ones below (511) are cut to eight in the same way.
    const auto clamped =
        transmit_frame::checkField(message.fields[0], 8, "300", Notation::Decimal, false);
    EXPECT_EQ(clamped.text, "255");
    EXPECT_EQ(clamped.toast, "maximum value is   255 (start index 0 ,length 8bits)");
    const auto binary =
        transmit_frame::checkField(message.fields[0], 8, "111111111", Notation::Binary, false);
    EXPECT_EQ(binary.text, "11111111");
    const auto fine = transmit_frame::checkField(message.fields[0], 8, "FF", Notation::Hex, false);
    EXPECT_EQ(fine.text, "FF");
    EXPECT_TRUE(fine.toast.isEmpty());
    CardMessage shortMessage = testMessage("Short", 0x222, 2, {{"S", 8}, {"Reserved_bits_0", 24}});
    // The field covers bits 8 to 31, while a length of 2 ends the frame after bit 15. The value
    // fits the field's own width, so the text stays and only the toast tells of the problem.
    const auto outside =
        transmit_frame::checkField(shortMessage.fields[1], 2, "1", Notation::Decimal, false);
    EXPECT_EQ(outside.text, "1");
    EXPECT_EQ(outside.toast, "field is ourtside of the dlc ");
}
