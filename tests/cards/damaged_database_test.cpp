// Databases whose signals do not fit a frame: the readers refuse them naming the line, and a
// stored file written before they did still gives cards that decode within the frame. Run under
// the sanitizers, these tests also show that nothing is read or written past a list.
#include "busdb/bus_model_reader.h"
#include "busdb/dbc_file_parser.h"
#include "cards/card_model_builder.h"
#include "cards/signal_decoder.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace velmar {
namespace {

struct DbcCase {
    const char* name;
    const char* signalLines; // the signal lines of one 8-byte message, the file's third line on
    int badLine;             // the line the refusal names
};

QString dbcWith(const char* signalLines) {
    return QStringLiteral("VERSION \"\"\nBO_ 256 M: 8 GW\n") + QLatin1String(signalLines) +
           QStringLiteral("\n\nBA_ \"BusType\" \"CAN\";\n");
}

class DbcSignalOutsideTheFrame : public ::testing::TestWithParam<DbcCase> {};

TEST_P(DbcSignalOutsideTheFrame, IsRefusedNamingItsLine) {
    const DbcCase& c = GetParam();
    DbcFileParser parser(QStringLiteral("channel0"));
    const DbcParseResult result =
        parser.parseFile(QStringLiteral("/nonexistent/stored.json"), dbcWith(c.signalLines), false,
                         QStringLiteral("channel0"), {}, QString());
    ASSERT_TRUE(result.isError());
    EXPECT_TRUE(
        result.errorText.startsWith(QStringLiteral("Line %1 of the DBC file").arg(c.badLine)))
        << result.errorText.toStdString();
    EXPECT_TRUE(result.errorText.contains(QStringLiteral("do not fit a frame of 512 bits")))
        << result.errorText.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DbcSignalOutsideTheFrame,
    ::testing::Values(
        // The short file that corrupted the card model at every start: 2^37 - 64 bits.
        DbcCase{"FillerNameLongerThanItsMessage",
                " SG_ Reserved_bits_ : 0|137438953408@1+ (1,0) [0|0] \"\" GW", 3},
        DbcCase{"LengthOfFourGigabits", " SG_ S : 0|4294967291@1+ (1,0) [0|0] \"\" GW", 3},
        DbcCase{"BigEndianLengthOfTwoGigabits",
                " SG_ A : 7|8@0+ (1,0) [0|0] \"\" GW\n SG_ B : 7|2147483647@0+ (1,0) [0|0] \"\" GW",
                4},
        DbcCase{"StartBitPastTheFrame", " SG_ S : 512|1@1+ (1,0) [0|0] \"\" GW", 3},
        DbcCase{"LittleEndianEndingOneBitPastTheFrame", " SG_ S : 505|8@1+ (1,0) [0|0] \"\" GW", 3},
        // From bit 7 of byte 0 on, 513 bits end one bit past byte 63.
        DbcCase{"BigEndianEndingOneBitPastTheFrame", " SG_ S : 7|513@0+ (1,0) [0|0] \"\" GW", 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DbcSignalOutsideTheFrame, SignalsFillingTheFrameToItsLastBitAreRead) {
    // 8 bits from bit 504 (little-endian) and 8 bits from bit 511 (big-endian: byte 63's bits
    // 7..0) end on the frame's last bit.
    DbcFileParser parser(QStringLiteral("channel0"));
    const DbcParseResult result = parser.parseFile(
        QStringLiteral("/nonexistent/stored.json"),
        dbcWith(" SG_ L : 504|8@1+ (1,0) [0|0] \"\" GW\n SG_ B : 511|8@0+ (1,0) [0|0] \"\" GW"),
        false, QStringLiteral("channel0"), {}, QString());
    EXPECT_FALSE(result.isError()) << result.errorText.toStdString();
}

// A stored database of one 8-byte message with the given field lines, initial-value lines and
// signal layout entries.
std::string storedDatabase(const std::string& fieldLines, const std::string& initLines,
                           const std::string& layout) {
    return R"({"obj_id": [256], "obj_dlc": [8], "Header_Map": ["TX CAN Message  M:  0x100"],
        "Data_Map": [[)" +
           fieldLines + R"(]], "Init_Data_Map": [[)" + initLines +
           R"(]], "node_sender": {"256": "GW"}, "CanSignalLayout": [[)" + layout + "]]}";
}

std::string layoutEntry(const char* name, qint64 startBit, qint64 length, bool bigEndian) {
    return std::string(R"({"name": ")") + name + R"(", "startBit": )" + std::to_string(startBit) +
           R"(, "length": )" + std::to_string(length) + R"(, "byteOrder": ")" +
           (bigEndian ? "big_endian" : "little_endian") +
           R"(", "signed": false, "factor": 1, "offset": 0, "minimum": 0, "maximum": 0})";
}

std::shared_ptr<const CardModel> cardsOf(const std::string& stored) {
    const auto parameter = BusModelReader::fromStoredText(stored, false);
    return buildCardModel(*parameter, false);
}

TEST(StoredSignalOutsideTheFrame, FillerLongerThanItsMessageKeepsItsFieldLines) {
    // Written by a reader that took the filler's length: the two 32-bit lines look like the
    // pieces of one wide signal of 2^37 - 64 bits.
    const auto model =
        cardsOf(storedDatabase(R"("Reserved_bits_0  :   32", "Reserved_bits_1  :   32")",
                               R"("Reserved_bits_0  :   0", "Reserved_bits_1  :   0")",
                               layoutEntry("Reserved_bits_", 0, 137438953408, false)));
    ASSERT_EQ(model->messageCount(), 1);
    const CardMessage& message = model->message(0);
    ASSERT_EQ(message.fields.size(), 2);
    EXPECT_EQ(message.fieldLines.size(), 2);
    EXPECT_EQ(message.initLines.size(), 2);
    EXPECT_EQ(message.fields[1].name, QStringLiteral("Reserved_bits_1"));
    EXPECT_EQ(message.fields[1].cursorBit, 32);
    EXPECT_FALSE(message.fields[0].position);
}

TEST(StoredSignalOutsideTheFrame, SignalsPastTheFrameAreReadAtTheirFieldLines) {
    // A length cut to 32 bits would be -5; a big-endian walk of 2^31 bits took half a second.
    const auto model = cardsOf(storedDatabase(
        R"("A  :   8", "B  :   8", "C  :   16")", R"("A  :   0", "B  :   0", "C  :   0")",
        layoutEntry("A", 7, 8, true) + ", " + layoutEntry("B", 8, 2147483647, true) + ", " +
            layoutEntry("C", 16, 4294967291, false)));
    ASSERT_EQ(model->messageCount(), 1);
    const CardMessage& message = model->message(0);
    ASSERT_EQ(message.fields.size(), 3);
    ASSERT_TRUE(message.fields[0].position);
    EXPECT_FALSE(message.fields[1].position);
    EXPECT_FALSE(message.fields[2].position);
    const QByteArray frame = QByteArray::fromHex("12345678ABCDEF01");
    using signal_decoder::rawValue;
    EXPECT_EQ(rawValue(message.fields[0], frame), DecodedValue::ofUnsigned(0x12));
    EXPECT_EQ(rawValue(message.fields[1], frame), DecodedValue::ofSigned(0x34));
    EXPECT_EQ(rawValue(message.fields[2], frame), DecodedValue::ofSigned(0x7856));
}

TEST(StoredSignalOutsideTheFrame, MessageWithMoreInitialValuesThanFieldLinesIsRefused) {
    const std::string stored =
        storedDatabase(R"("S0  :   32", "S1  :   32")", R"("S0  :   0", "S1  :   0", "T  :   0")",
                       layoutEntry("S", 0, 64, false));
    try {
        BusModelReader::fromStoredText(stored, false);
        FAIL() << "no error";
    } catch (const ModelReadError& error) {
        EXPECT_STREQ(error.what(), "the message \"TX CAN Message  M:  0x100\" has 2 field lines "
                                   "and 3 initial-value lines");
    }
}

TEST(StoredSignalOutsideTheFrame, CardOfListsThatDifferShowsTheLinesBothHave) {
    const CardMessage message = makeCardMessage(
        QStringLiteral("M"), 256, 8, QStringLiteral("100"), {QStringLiteral("S  :   8")},
        {QStringLiteral("S  :   0"), QStringLiteral("T  :   0")}, {8});
    EXPECT_EQ(message.fields.size(), 1);
    EXPECT_EQ(message.fieldLines.size(), 1);
    EXPECT_EQ(message.initLines.size(), 1);
}

TEST(SignalDecoderOutsideTheFrame, BigEndianFieldLongerThanSixtyFourBitsKeepsItsLastBits) {
    // From bit 7 of byte 0, 72 bits: the last 64 are bytes 1 to 8, and byte 8 lies past the
    // data, so it reads as zeros.
    const QByteArray frame = QByteArray::fromHex("FF0102030405060708");
    EXPECT_EQ(signal_decoder::bigEndianBits(frame, 7, 72), 0x0102030405060708u);
    EXPECT_EQ(signal_decoder::bigEndianBits(frame.left(8), 7, 72), 0x0102030405060700u);
    EXPECT_EQ(signal_decoder::bigEndianBits(frame.left(8), 7, 2147483647), 0u);
}

} // namespace
} // namespace velmar
