// DBC snippets read, turned into cards and decoded: what a card shows for a payload.
#include "cards/signal_decoder.h"
#include "dbc_card_model.h"

#include <gtest/gtest.h>

using namespace velmar;

namespace {

// One row of the table below: a database text, the signal to look at, the payload and the text
// that the card must show.
struct DecodingCase {
    // Becomes part of the test's name once other characters are replaced by underscores, so two
    // names must not differ in punctuation alone.
    const char* name;
    const char* dbc; // the lines after "BU_: ECU"; message 100 is decoded
    const char* signal;
    // May be shorter than the message: several cases give one byte for a message of 8.
    std::vector<int> payload;
    // Comparing text keeps 64-bit values exact; 18446744073709551615 would be rounded in a double.
    const char* expected; // the card's text; empty for a signal that is not selected
};

// The text the card shows for `signal` of message 0x64, or "<no field>".
QString shownValue(const CardModel& model, const QString& signal, const QByteArray& data) {
    // Searches by the identifier 100, not by position. A database that could not be read gives a
    // model without cards and ends in the text below, which matches no expected value.
    const int index = model.indexOf(100);
    if (index < 0)
        return QStringLiteral("<no message>");
    // The name must match exactly, and the first field that has it is decoded. The field's width
    // goes along to the formatting.
    for (const CardField& field : model.message(index).fields)
        if (field.name == signal)
            return signal_decoder::cardValue(field, data, false)
                .toText(Notation::Decimal, field.width);
    // Differs from the empty text of a signal that is not selected, so a lost field cannot pass
    // for one.
    return QStringLiteral("<no field>");
}

class DbcDecoding : public ::testing::TestWithParam<DecodingCase> {};

TEST_P(DbcDecoding, ShowsTheValue) {
    const DecodingCase& c = GetParam();
    // The false marks the argument as database text instead of a path. The node line is put in
    // front here, so the cases begin with their messages.
    const auto model =
        test::cardModelOfDbc(QStringLiteral("BU_: ECU\n") + QString::fromLatin1(c.dbc), false);
    QByteArray data;
    for (const int byte : c.payload)
        data.append(char(byte));
    // Both sides are compared as plain strings, which also makes a failure readable.
    EXPECT_EQ(shownValue(*model, QString::fromLatin1(c.signal), data).toStdString(), c.expected);
}

// A and B share start bit 8 and are told apart by the selector in byte 0, while C belongs to
// selector value 1 but has a place of its own. The payload 01 05 09 therefore shows B as 5 * 2 =
// 10 and C as 9, and leaves A empty. The payload 00 05 shows A as 5 and leaves B empty.
constexpr auto muxMessage = "BO_ 100 Mux: 8 ECU\n"
                            " SG_ Selector M : 0|8@1+ (1,0) [0|0] \"\" X\n"
                            " SG_ A m0: 8|8@1+ (1,0) [0|0] \"\" X\n"
                            " SG_ B m1: 8|8@1+ (2,0) [0|0] \"\" X\n"
                            " SG_ C m1: 16|8@1+ (1,0) [0|0] \"\" X\n";

// Worked values: 4 * 0.5 + 10 gives 12. The 40 bits from bit 8 are bytes 1 to 5, lowest first, so
// 0x8000000001 is 549755813889. For the overlapping signals 0x3C is 60 as a whole and 12 in its
// low four bits. The float bytes 00 00 C0 3F are 0x3FC00000, which is 1.5, and scaled 1.5 * 2 + 1
// = 4. In the last case both messages have a signal S; the factor 3 of message 100 gives 6.
INSTANTIATE_TEST_SUITE_P(
    Snippets, DbcDecoding,
    ::testing::Values(
        DecodingCase{"tab indented",
                     "BO_ 100 M: 8 ECU\n\tSG_ S : 0|8@1+ (1,0) [0|0] \"\" X\n",
                     "S",
                     {0x2A},
                     "42"},
        DecodingCase{"blank line inside a message",
                     "BO_ 100 M: 8 ECU\n SG_ S1 : 0|8@1+ (1,0) [0|0] \"\" X\n\n"
                     " SG_ S2 : 8|8@1+ (1,0) [0|0] \"\" X\n",
                     "S2",
                     {0x00, 0x07},
                     "7"},
        DecodingCase{"blank before the message colon",
                     "BO_ 100 NAME : 7 ECU\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" X\n",
                     "S",
                     {0x05},
                     "5"},
        DecodingCase{"blanks inside scaling and range",
                     "BO_ 100 M: 8 ECU\n SG_ S : 0|8@1+ (0.5, 10) [0 | 100] \"\" X\n",
                     "S",
                     {0x04},
                     "12"},
        DecodingCase{"64-bit unsigned is never negative",
                     "BO_ 100 M: 8 ECU\n SG_ Big : 0|64@1+ (1,0) [0|0] \"\" X\n",
                     "Big",
                     {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                     "18446744073709551615"},
        DecodingCase{"64-bit signed whole",
                     "BO_ 100 M: 8 ECU\n SG_ Big : 0|64@1- (1,0) [0|0] \"\" X\n",
                     "Big",
                     {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                     "-2"},
        DecodingCase{"64-bit big-endian whole",
                     "BO_ 100 M: 8 ECU\n SG_ Big : 7|64@0+ (1,0) [0|0] \"\" X\n",
                     "Big",
                     {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08},
                     "72623859790382856"},
        DecodingCase{"40 bits from bit 8 read at their place",
                     "BO_ 100 M: 8 ECU\n SG_ Wide : 8|40@1+ (1,0) [0|0] \"\" X\n",
                     "Wide",
                     {0x00, 0x01, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00},
                     "549755813889"},
        DecodingCase{"overlapping signals at one start bit: the first",
                     "BO_ 100 M: 8 ECU\n SG_ Whole : 0|8@1+ (1,0) [0|0] \"\" X\n"
                     " SG_ Low : 0|4@1+ (1,0) [0|0] \"\" X\n",
                     "Whole",
                     {0x3C},
                     "60"},
        DecodingCase{"overlapping signals at one start bit: the second",
                     "BO_ 100 M: 8 ECU\n SG_ Whole : 0|8@1+ (1,0) [0|0] \"\" X\n"
                     " SG_ Low : 0|4@1+ (1,0) [0|0] \"\" X\n",
                     "Low",
                     {0x3C},
                     "12"},
        DecodingCase{"multiplexed signal selected", muxMessage, "A", {0x00, 0x05}, "5"},
        DecodingCase{"multiplexed signal not selected", muxMessage, "B", {0x00, 0x05}, ""},
        DecodingCase{"other alternative selected", muxMessage, "B", {0x01, 0x05}, "10"},
        DecodingCase{"first alternative then not selected", muxMessage, "A", {0x01, 0x05}, ""},
        DecodingCase{"multiplexed at its own start bit", muxMessage, "C", {0x01, 0x05, 0x09}, "9"},
        DecodingCase{"the multiplexor itself", muxMessage, "Selector", {0x01}, "1"},
        DecodingCase{"IEEE float",
                     "BO_ 100 M: 8 ECU\n SG_ F : 0|32@1- (1,0) [0|0] \"\" X\n"
                     "SIG_VALTYPE_ 100 F : 1;\n",
                     "F",
                     {0x00, 0x00, 0xC0, 0x3F},
                     "1.5"},
        DecodingCase{"IEEE float scaled",
                     "BO_ 100 M: 8 ECU\n SG_ F : 0|32@1- (2,1) [0|0] \"\" X\n"
                     "SIG_VALTYPE_ 100 F : 1;\n",
                     "F",
                     {0x00, 0x00, 0xC0, 0x3F},
                     "4"},
        DecodingCase{"IEEE double",
                     "BO_ 100 M: 8 ECU\n SG_ D : 0|64@1- (1,0) [0|0] \"\" X\n"
                     "SIG_VALTYPE_ 100 D : 2;\n",
                     "D",
                     {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0xC0},
                     "-2.25"},
        DecodingCase{"independent signals are no message",
                     "BO_ 3221225472 VECTOR__INDEPENDENT_SIG_MSG: 0 Vector__XXX\n"
                     " SG_ S : 0|8@1+ (1,0) [0|0] \"\" X\n"
                     "BO_ 100 M: 8 ECU\n SG_ S : 0|8@1+ (3,0) [0|0] \"\" X\n",
                     "S",
                     {0x02},
                     "6"}),
    [](const ::testing::TestParamInfo<DecodingCase>& info) {
        // GoogleTest does not accept blanks or hyphens in a parameter name, so "64-bit signed
        // whole" becomes "64_bit_signed_whole".
        std::string name = info.param.name;
        // The cast inside is needed because isalnum is undefined for a negative char.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// Checks the card's structure instead of its values: a 16-byte message with two alternatives at
// bit 8 and a signal of 64 bits that must not be split into pieces.
TEST(DbcDecodingModel, WideSignalIsOneFieldAndAlternativesFollowTheirStartBit) {
    const auto model =
        test::cardModelOfDbc(QStringLiteral("BU_: ECU\nBO_ 100 M: 16 ECU\n"
                                            " SG_ Mux M : 0|8@1+ (1,0) [0|0] \"\" X\n"
                                            " SG_ A m0 : 8|8@1+ (1,0) [0|0] \"\" X\n"
                                            " SG_ B m1 : 8|8@1+ (1,0) [0|0] \"\" X\n"
                                            " SG_ Big : 16|64@1+ (1,0) [0|0] \"\" X\n"
                                            " SG_ Tail : 80|8@1+ (1,0) [0|0] \"\" X\n"),
                             false);
    // Stops the test here if the text was not read, as message 0 would not exist.
    ASSERT_EQ(model->messageCount(), 1);
    const CardMessage& message = model->message(0);
    QStringList names;
    for (const CardField& field : message.fields)
        names << field.name;
    // Both alternatives keep a row, in the order of the file. Tail ends at bit 87 of 128, and the
    // bits behind it appear as two filler rows.
    EXPECT_EQ(names,
              QStringList({"Mux", "A", "B", "Big", "Tail", "Reserved_bits_0", "Reserved_bits_1"}));
    // Rows, field lines and fields stay parallel.
    EXPECT_EQ(message.initLines.size(), message.fields.size());
    EXPECT_EQ(message.fieldLines.size(), message.fields.size());
    // Index 3 is Big: one line with the full width, not two lines of 32 bits.
    EXPECT_EQ(message.fieldLines[3], QStringLiteral("Big  :   64"));
    EXPECT_EQ(message.fields[3].width, 64);
    // Big starts at bit 16 and is 64 wide, so Tail follows at 80. Counting A and B one after the
    // other would give 88.
    EXPECT_EQ(message.fields[4].cursorBit, 80);
}

} // namespace
