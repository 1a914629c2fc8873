/*
 * Feeds small DBC texts to the parser and compares all it produces: the JSON tree that is stored,
 * the byte message that configures the box, and the records for messages sent by the box. Most
 * tests go through parseText, which parses without saving, and then through parsed, which reads
 * the stored text back as a tree and checks its layout on the way. Byte offsets into the
 * configuration message are spelled out in the tests, so a change to that format shows up here.
 * Large generated texts check that reading in parts gives the same result, and the last tests
 * cover saving, line ends and character sets.
 */
#include "busdb/dbc_file_parser.h"

#include "busdb/enciphered_json_file.h"
#include "busdb/json_text_reader.h"
#include "busdb/signal_layout_json.h"
#include "platform/aes_crypt.h"
#include "support/temporary_settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace velmar {
namespace {

using Json = nlohmann::ordered_json;
using ::testing::ElementsAre;

// A parse with its stored text read back as a tree, for the checks.
struct Parsed {
    // Kept beside the tree because the tests also look at the error, the save error and the
    // configuration message.
    DbcParseResult result;
    Json map; // null for a failure

    bool isError() const { return result.isError(); }
    const QString& errorText() const { return result.errorText; }
    const QByteArray& configMessage() const { return result.configMessage; }
};

// Takes the result by value so that it can be moved into the returned pair. The layout check is an
// EXPECT because an ASSERT cannot be used in a function that returns a value.
Parsed parsed(DbcParseResult result) {
    Json map;
    if (!result.isError()) {
        // The text is copied into a variable of its own because it is used twice: for building the
        // tree and for comparing the tree's written form with it.
        const std::string text = result.storedText.toStdString();
        map = parseOrderedJson(text);
        // The text is laid out exactly as the stored files written from a JSON tree were.
        EXPECT_EQ(EncipheredJsonFile::toText(map), text);
    }
    return {std::move(result), std::move(map)};
}

Parsed parseText(const QString& text, const QMap<QString, bool>& nodes = {},
                 const QString& channel = QStringLiteral("channel0"),
                 DbcFileParser* parser = nullptr) {
    // Used when the caller passes no parser. A test that wants to look at the parser afterwards,
    // for example at ilMessages, passes its own.
    DbcFileParser local;
    DbcFileParser& used = parser ? *parser : local;
    // The path still matters although nothing is written to it: the name before the extension,
    // "Body", goes into the configuration message. The empty last argument, the folder, is what
    // keeps the result from being saved.
    return parsed(used.parseFile(QStringLiteral("/unused/Body.json"), text, false, channel, nodes,
                                 QString()));
}

// The signals of a message as the stored layout keeps them.
QList<SignalDefinition> storedSignals(const Json& map, size_t message) {
    QList<SignalDefinition> definitions;
    // Going through the JSON form tests that position, byte order, sign and value table survive
    // being stored, not just being parsed.
    for (const Json& entry : map.at("CanSignalLayout").at(message))
        definitions.append(signalDefinitionFromJson(entry));
    return definitions;
}

std::vector<std::string> strings(const Json& list) {
    return list.get<std::vector<std::string>>();
}

TEST(DbcFileParserTest, ResultMapKeysAndMessageTexts) {
    const Parsed result = parseText("BU_: ECU\n"
                                    "BO_ 496 Engine: 8 ECU\n"
                                    " SG_ Speed : 0|16@1+ (0.5,-40) [0|250] \"km/h\" Vector__XXX\n"
                                    " SG_ Gear : 24|4@1+ (1,0) [0|8] \"\" Vector__XXX\n");
    ASSERT_FALSE(result.isError()) << result.errorText().toStdString();
    // Collected in the order of the tree, because ordered_json keeps keys as they were inserted
    // and the stored file depends on that order.
    std::vector<std::string> keys;
    for (const auto& item : result.map.items())
        keys.push_back(item.key());
    EXPECT_THAT(keys, ElementsAre("CAN_CHANNEL", "obj_id", "obj_dlc", "CanSignalAttr",
                                  "node_sender", "Header_Map", "Data_Map", "Init_Data_Map",
                                  "Signals_Values_Map", "VelmarBoxData", "CanSignalLayout"));
    EXPECT_EQ(result.map["CAN_CHANNEL"], "CAN");
    EXPECT_EQ(result.map["obj_id"], Json({496}));
    EXPECT_EQ(result.map["obj_dlc"], Json({8}));
    // Senders are keyed by the decimal identifier written as a string, while obj_id holds numbers.
    EXPECT_EQ(result.map["node_sender"], Json({{"496", "ECU"}}));
    // No node map is given here, and the message counts as sent (TX). A sender that the map marks
    // false gives RX instead, as TextsKeepTheirCharacters shows. 496 is 0x1F0.
    EXPECT_EQ(result.map["Header_Map"][0], "TX CAN Message  Engine:  0x1F0");
    // The lines cover all 64 bits. Speed takes bits 0 to 15, a filler bits 16 to 23, and Gear bits
    // 24 to 27. The 36 bits left exceed the 32 a line can hold, so they become fillers of 32 and
    // 4.
    EXPECT_THAT(strings(result.map["Data_Map"][0]),
                ElementsAre("Speed  :   16", "Reserved_bits_0  :   8", "Gear  :   4",
                            "Reserved_bits_1  :   32", "Reserved_bits_2  :   4"));
    EXPECT_THAT(strings(result.map["Init_Data_Map"][0]),
                ElementsAre("Speed  :   0", "Reserved_bits_0  :   0", "Gear  :   0",
                            "Reserved_bits_1  :   0", "Reserved_bits_2  :   0"));
    const Json& speed = result.map["CanSignalAttr"]["Speed"];
    // Compared as text, which fixes the order of the keys, their exact spelling and the decimal
    // point in whole numbers.
    EXPECT_EQ(speed.dump(),
              R"({"signaFactor":0.5,"signaoffset":-40.0,"signalMin":0.0,"signalMax":250.0})");
}

TEST(DbcFileParserTest, FieldLinesFollowTheMessageLayoutRules) {
    struct Case {
        const char* name;
        const char* dbc;
        std::vector<std::string> fieldLines;
    };
    // Lines go by start bit and gaps become numbered fillers of at most 32 bits. A message shorter
    // than 32 bits is filled up to 32: 8 + 24 for the 2-byte one. Where a signal starts past the
    // end, the 56 free bits become 32 + 24 and the signal gets no line. Of several signals at one
    // start bit, just the first has a line. A signal line that is too short leaves its bits to a
    // filler.
    const Case cases[] = {
        {"2-byte message filled to 32 bits",
         "BO_ 1 A: 2 N\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" X\n",
         {"S  :   8", "Reserved_bits_0  :   24"}},
        {"64-bit signal split in two",
         "BO_ 1 A: 8 N\n SG_ S : 0|64@1+ (1,0) [0|0] \"\" X\n",
         {"S0  :   32", "S1  :   32"}},
        {"gaps between signals",
         "BO_ 1 A: 4 N\n SG_ P : 0|8@1+ (1,0) [0|0] \"\" X\n SG_ Q : 16|8@1+ (1,0) [0|0] \"\" X\n",
         {"P  :   8", "Reserved_bits_0  :   8", "Q  :   8", "Reserved_bits_1  :   8"}},
        {"signal a byte past the length gets no line",
         "BO_ 1 A: 8 N\n SG_ P : 0|8@1+ (1,0) [0|0] \"\" X\n SG_ Q : 64|8@1+ (1,0) [0|0] \"\" X\n",
         {"P  :   8", "Reserved_bits_0  :   32", "Reserved_bits_1  :   24"}},
        {"signal lines sorted by start bit",
         "BO_ 1 A: 4 N\n SG_ Q : 8|8@1+ (1,0) [0|0] \"\" X\n SG_ P : 0|8@1+ (1,0) [0|0] \"\" X\n",
         {"P  :   8", "Q  :   8", "Reserved_bits_0  :   16"}},
        {"multiplexed signals at one start bit keep the first",
         "BO_ 1 A: 2 N\n SG_ M : 0|8@1+ (1,0) [0|0] \"\" X\n"
         " SG_ X0 m0 : 8|8@1+ (1,0) [0|0] \"\" X\n SG_ X1 m1 : 8|8@1+ (1,0) [0|0] \"\" X\n",
         {"M  :   8", "X0  :   8", "Reserved_bits_0  :   16"}},
        {"a short signal line is skipped without ending the message",
         "BO_ 1 A: 4 N\n SG_ bad : 0|8@1+\n SG_ P : 8|8@1+ (1,0) [0|0] \"\" X\n",
         {"Reserved_bits_0  :   8", "P  :   8", "Reserved_bits_1  :   16"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed result = parseText(QString::fromLatin1(c.dbc));
        ASSERT_FALSE(result.isError()) << result.errorText().toStdString();
        EXPECT_EQ(strings(result.map["Data_Map"][0]), c.fieldLines);
        // Field lines and start value lines are matched by index, so both lists need the same
        // length.
        EXPECT_EQ(result.map["Init_Data_Map"][0].size(), c.fieldLines.size());
    }
}

TEST(DbcFileParserTest, MessageWithoutSignalsAndLastLineOfFile) {
    DbcFileParser parser;
    // The text ends without a line break, so the signal on its last line is lost if lines are
    // recognised by their break alone.
    const Parsed result =
        parseText("BO_ 16 Empty: 2 N\nBO_ 17 Last: 1 N\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" X", {},
                  QStringLiteral("channel0"), &parser);
    ASSERT_FALSE(result.isError());
    EXPECT_EQ(result.map["obj_id"], Json({16, 17}));
    // A message without signals gets one "Reserved" field over its whole length, here 2 bytes, and
    // is then filled up to 32 bits like any other short message.
    EXPECT_THAT(strings(result.map["Data_Map"][0]),
                ElementsAre("Reserved  :   16", "Reserved_bits_0  :   16"));
    EXPECT_THAT(strings(result.map["Data_Map"][1]),
                ElementsAre("S  :   8", "Reserved_bits_0  :   24"));
    // The synthetic signal is no real signal of the database.
    EXPECT_EQ(result.map["CanSignalLayout"][0], Json::array());
}

TEST(DbcFileParserTest, ExtendedIdentifiersAreFoundByTheirWrittenNumber) {
    DbcFileParser parser;
    // 2147484672 is 0x80000400: the top bit marks an extended identifier and the rest is 1024. The
    // attribute and value lines use the written number, so they must be matched before the mark is
    // removed.
    const Parsed result = parseText("BO_ 2147484672 Ext: 8 N\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" X\n"
                                    "BA_ \"GenMsgCycleTime\" BO_ 2147484672 50;\n"
                                    "BA_ \"GenSigStartValue\" SG_ 2147484672 S 7;\n"
                                    "VAL_ 2147484672 S 1 \"on\" 0 \"off\" ;\n",
                                    {}, QStringLiteral("channel0"), &parser);
    ASSERT_FALSE(result.isError());
    // The results carry the identifier without the mark.
    EXPECT_EQ(result.map["obj_id"], Json({1024}));
    EXPECT_EQ(result.map["Header_Map"][0], "TX CAN Message  Ext:  0x400");
    // A given start value is written as eight hexadecimal digits; a missing one would read as a
    // plain 0.
    EXPECT_EQ(result.map["Init_Data_Map"][0][0], "S  :   00000007");
    EXPECT_EQ(result.map["Signals_Values_Map"], Json({{"S", {{"1", "on"}, {"0", "off"}}}}));
    ASSERT_EQ(parser.ilMessages().size(), 1);
    EXPECT_EQ(parser.ilMessages()[0].canIdIl, 1024);
    EXPECT_EQ(parser.ilMessages()[0].genMsgCycleTime, 50);
}

TEST(DbcFileParserTest, StartValues) {
    struct Case {
        const char* name;
        const char* extraLines;
        const char* initLine;
    };
    // The result is a whole number with its fraction cut off: 2 × 2.9 + 5.7 is 11.5 and gives 0B,
    // where rounding would give 0C. In the second case the signal starts at bit 8, so it takes the
    // second start byte, 02.
    const Case cases[] = {
        {"signal start value times the factor plus the offset",
         "BA_ \"GenSigStartValue\" SG_ 5 S 3;\n", "S  :   0000000E"}, // 3 × 2.9 + 5.7 = 14.4
        {"message start bytes at the signal's bits, scaled",
         "BA_ \"GenMsgStartValue\" BO_ 5 \"0102\";\n", "S  :   0000000B"}, // 2 × 2.9 + 5.7
        {"no start value", "", "S  :   0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed result =
            parseText(QStringLiteral("BO_ 5 M: 4 N\n SG_ S : 8|8@1+ (2.9,5.7) [0|0] \"\" X\n") +
                      QString::fromLatin1(c.extraLines));
        ASSERT_FALSE(result.isError());
        // Index 1, because the free bits 0 to 7 before the signal take the first line.
        EXPECT_EQ(result.map["Init_Data_Map"][0][1], c.initLine);
    }
}

TEST(DbcFileParserTest, ValueTablesKeepSignsAndDigitsAndFollowTheirMessage) {
    DbcFileParser parser;
    const Parsed result =
        parseText("BO_ 1 First: 8 N\n SG_ Gear : 0|8@1- (1,0) [0|0] \"\" X\n"
                  "BO_ 2 Second: 8 N\n SG_ Gear : 0|8@1+ (2,0) [0|0] \"\" X\n SG_ Bad : 8|8@1+ "
                  "(1,0) [0|0] \"\" X\n"
                  "VAL_ 2 Gear 0 \"P\" 1 \"R\" ;\n"
                  "VAL_ 1 Gear -1 \"reverse 2\" 0 \"neutral\" 3 \"gear 3 ; top\" ;\n"
                  "VAL_ 2 Bad 0 \"a\" 1 ;\n",
                  {}, QStringLiteral("channel0"), &parser);
    ASSERT_FALSE(result.isError());
    // First message in the file wins the name-keyed map; attributes come from the last.
    EXPECT_EQ(result.map["Signals_Values_Map"],
              Json({{"Gear", {{"-1", "reverse 2"}, {"0", "neutral"}, {"3", "gear 3 ; top"}}}}));
    // The factor 2 is that of the second message.
    EXPECT_EQ(result.map["CanSignalAttr"]["Gear"]["signaFactor"], 2.0);
    // Per message, each signal keeps its own table.
    const QList<SignalDefinition> second = storedSignals(result.map, 1);
    EXPECT_EQ(second[0].valueDescriptions,
              (QList<QPair<QString, QString>>{{"0", "P"}, {"1", "R"}}));
    // The last key of this table has no description, and the whole table is dropped rather than
    // kept in part.
    EXPECT_TRUE(second[1].valueDescriptions.isEmpty());
    // The message's own layout holds the same table, keyed by the raw value as text with its sign.
    EXPECT_EQ(result.map["CanSignalLayout"][0][0]["values"]["-1"], "reverse 2");
}

// The map lists names in the order of the signal lines, although the field lines go by start bit.
TEST(DbcFileParserTest, ValueTablesFollowTheSignalLinesNotTheFieldLines) {
    // The value lines come in the opposite order to the signal lines, so neither their order nor
    // the start bits can produce the expected result by chance.
    const Parsed result = parseText("BO_ 1 First: 8 N\n"
                                    " SG_ High : 8|8@1+ (1,0) [0|0] \"\" X\n"
                                    " SG_ Low : 0|8@1+ (1,0) [0|0] \"\" X\n"
                                    "VAL_ 1 Low 0 \"l\" ;\n"
                                    "VAL_ 1 High 1 \"h\" ;\n",
                                    {}, QStringLiteral("channel0"));
    ASSERT_FALSE(result.isError());
    // Objects of ordered_json are equal just when their keys also come in the same order, so this
    // comparison checks the order too.
    EXPECT_EQ(result.map["Signals_Values_Map"],
              Json({{"High", {{"1", "h"}}}, {"Low", {{"0", "l"}}}}));
    EXPECT_EQ(result.map["Data_Map"][0][0], "Low  :   8");
}

TEST(DbcFileParserTest, KeepsRealPositionByteOrderAndSign) {
    DbcFileParser parser;
    const Parsed result =
        parseText("BO_ 496 ExampleMessage: 8 PCM1\n"
                  " SG_ Temperature : 0|12@0- (0.01,250) [229.52|270.47] \"degK\"  PCM1,FOO\n"
                  " SG_ AverageRadius : 6|6@0+ (0.1,0) [0|5] \"m\" Vector__XXX\n"
                  " SG_ Enable : 7|1@0+ (1,0) [0|0] \"-\" Vector__XXX\n",
                  {}, QStringLiteral("channel0"), &parser);
    ASSERT_FALSE(result.isError());
    // The three signals come back in the order of their lines, and the indexes below rely on it.
    const QList<SignalDefinition> signalList = storedSignals(result.map, 0);
    ASSERT_EQ(signalList.size(), 3);
    EXPECT_EQ(signalList[0].byteOrder, SignalDefinition::ByteOrder::BigEndian);
    EXPECT_TRUE(signalList[0].isSigned);
    EXPECT_EQ(signalList[0].unit, "degK");
    // Enable 1 (bit 7), AverageRadius 32 (bits 6..1), Temperature -591 as 12 bits from bit 0 of
    // byte 0 (most significant) through byte 1 into bits 7..5 of byte 2.
    const QByteArray frame = QByteArray::fromHex("c1b6200000000000");
    using Raw = SignalDefinition::RawValue;
    // Unsigned signals give their raw value as quint64 and signed ones as qint64.
    EXPECT_EQ(signalList[2].rawValue(frame), Raw(quint64(1)));
    EXPECT_EQ(signalList[1].rawValue(frame), Raw(quint64(32)));
    // The bits read are 1, then 10110110, then 001, which is 0xDB1 or 3505. With the top bit of 12
    // set, the value is 3505 - 4096 = -591.
    EXPECT_EQ(signalList[0].rawValue(frame), Raw(qint64(-591)));
    // -591 × 0.01 + 250 = 244.09. The comparison allows a small difference because 0.01 has no
    // exact binary form.
    EXPECT_NEAR(signalList[0].physicalValue(frame), 244.09, 1e-9);
}

TEST(DbcFileParserTest, SixtyFourBitSignalsKeepTheirSign) {
    DbcFileParser parser;
    const Parsed result = parseText("BO_ 1 U: 8 N\n SG_ Unsigned : 0|64@1+ (1,0) [0|0] \"\" X\n"
                                    "BO_ 2 S: 8 N\n SG_ Signed : 0|64@1- (1,0) [0|0] \"\" X\n",
                                    {}, QStringLiteral("channel0"), &parser);
    ASSERT_FALSE(result.isError());
    const SignalDefinition unsignedSignal = storedSignals(result.map, 0)[0];
    const SignalDefinition signedSignal = storedSignals(result.map, 1)[0];
    using Raw = SignalDefinition::RawValue;
    // A width of 64 is the edge case for masks and sign extension, since shifting a 64-bit value
    // by 64 is undefined in C++.
    const QByteArray allOnes(8, '\xff');
    // All 64 bits set: 2^64 - 1 unsigned, -1 in two's complement.
    EXPECT_EQ(unsignedSignal.rawValue(allOnes), Raw(~quint64(0)));
    // A double cannot hold 2^64 - 1 exactly. The literal and the converted value both round to
    // 2^64, so the exact comparison holds.
    EXPECT_EQ(unsignedSignal.physicalValue(allOnes), 18446744073709551615.0);
    EXPECT_EQ(signedSignal.rawValue(allOnes), Raw(qint64(-1)));
    EXPECT_EQ(signedSignal.physicalValue(allOnes), -1.0);
    // Only bit 63: 2^63 unsigned, the smallest 64-bit number signed.
    const QByteArray topBit = QByteArray::fromHex("0000000000000080");
    // In little-endian order the last byte holds bits 56 to 63, so its 0x80 is bit 63.
    EXPECT_EQ(unsignedSignal.rawValue(topBit), Raw(quint64(1) << 63));
    EXPECT_EQ(unsignedSignal.physicalValue(topBit), 9223372036854775808.0);
    EXPECT_EQ(signedSignal.rawValue(topBit), Raw(std::numeric_limits<qint64>::min()));
}

TEST(DbcFileParserTest, BusTypeChannelAndBitRate) {
    struct Case {
        const char* name;
        const char* lines;
        const char* channel;
        const char* canChannel;
        const char* configChannel;
        QByteArray rate;
        char fdFlag;
    };
    // Rates are little-endian: 20a10700 is 500000, also the rate used when none is given or when
    // it is quoted, and 90d00300 is 250000. CAN FD on channel 0 changes the channel sent to the
    // box and shows as "CAN FD" in the tree. On channel 1 the tree says "CAN" although the flag in
    // the message is 1, so the tree's text alone does not tell the bus type.
    const Case cases[] = {
        {"classic CAN defaults", "", "channel0", "CAN", "channel0", QByteArray::fromHex("20a10700"),
         0},
        {"CAN FD on channel 0 moves to channel 1", "BA_ \"BusType\" \"CAN FD\";\n", "channel0",
         "CAN FD", "channel1", QByteArray::fromHex("20a10700"), 1},
        {"CAN FD on channel 1", "BA_ \"BusType\" \"CAN FD\";\n", "channel1", "CAN", "channel1",
         QByteArray::fromHex("20a10700"), 1},
        {"bit rate", "BA_ \"Baudrate\" 250000;\n", "channel0", "CAN", "channel0",
         QByteArray::fromHex("90d00300"), 0},
        {"quoted bit rate is no number", "BA_ \"Baudrate\" \"250000\";\n", "channel0", "CAN",
         "channel0", QByteArray::fromHex("20a10700"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed result =
            parseText(QStringLiteral("BO_ 1 A: 8 N\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" X\n") +
                          QString::fromLatin1(c.lines),
                      {}, QString::fromLatin1(c.channel));
        ASSERT_FALSE(result.isError());
        EXPECT_EQ(result.map["CAN_CHANNEL"], c.canChannel);
        const QByteArray config = result.configMessage();
        // "CONFIG_CAN_ID" has 13 characters and the channel 8, which gives 21. The total size
        // follows at 21, the rate at 25 and the flag at 29.
        EXPECT_EQ(config.left(21), QByteArray("CONFIG_CAN_ID") + c.configChannel);
        EXPECT_EQ(config.mid(25, 4), c.rate);
        EXPECT_EQ(config.at(29), c.fdFlag);
    }
}

TEST(DbcFileParserTest, InteractionLayerRecords) {
    DbcFileParser parser;
    // Three of the six messages get a record: 768, 256 and 512. Message 1024 has just delay times,
    // 1280 has a cycle time of 0 and its support attribute set to 0, and 1536 comes from a node
    // that the map marks false.
    const Parsed result =
        parseText("BO_ 768 C: 8 Box\n SG_ S : 8|8@1+ (1,0) [0|0] \"\" X\n"
                  "BO_ 256 A: 8 Box\n SG_ N : 0|4@1- (1,0) [0|0] \"\" X\n SG_ W : 8|64@1+ (1,0) "
                  "[0|0] \"\" X\n"
                  "BO_ 512 B: 8 Box\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" X\n"
                  "BO_ 1024 Delay: 8 Box\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" X\n"
                  "BO_ 1280 Zero: 8 Box\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" X\n"
                  "BO_ 1536 Received: 8 Other\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" X\n"
                  "BA_ \"GenMsgCycleTime\" BO_ 768 100;\n"
                  "BA_ \"GenSigStartValue\" SG_ 768 S 90;\n"
                  "BA_ \"GenMsgCycleTimeFast\" BO_ 256 10;\n"
                  "BA_ \"NmMessage\" BO_ 256 1;\n"
                  "BA_ \"GenSigStartValue\" SG_ 256 N -1;\n"
                  "BA_ \"GenMsgStartValue\" BO_ 256 \"0000000000000080\";\n"
                  "BA_ \"GenMsgCycleTime\" BO_ 512 20;\n"
                  "BA_ \"GenMsgCycleTime\" BO_ 512 99;\n"
                  "BA_ \"GenMsgDelayTime\" BO_ 1024 5;\n"
                  "BA_ \"GenMsgStartDelayTime\" BO_ 1024 5;\n"
                  "BA_ \"GenMsgCycleTime\" BO_ 1280 0;\n"
                  "BA_ \"GenMsgILSupport\" BO_ 1280 0;\n"
                  "BA_ \"GenMsgCycleTime\" BO_ 1536 100;\n",
                  {{"Box", true}, {"Other", false}}, QStringLiteral("channel0"), &parser);
    ASSERT_FALSE(result.isError()) << result.errorText().toStdString();
    const QList<CanIlMessageClass>& records = parser.ilMessages();
    ASSERT_EQ(records.size(), 3); // file order: 768, 256, 512
    EXPECT_EQ(records[0].canIdIl, 768);
    EXPECT_EQ(records[0].genMsgCycleTime, 100);
    // Start value 90 is 0x5A, and the signal starts at bit 8, hence byte 1; byte 0 belongs to no
    // signal and stays 0.
    EXPECT_EQ(records[0].initValuesBuffer[1], 0x5A);
    EXPECT_EQ(records[0].initValuesBuffer[0], 0);
    EXPECT_EQ(records[1].canIdIl, 256);
    EXPECT_EQ(records[1].genMsgCycleTimeFast, 10);
    EXPECT_EQ(records[1].nmMessage, 1);
    // An attribute missing from the file reads as 0, even when the record exists because of other
    // attributes.
    EXPECT_EQ(records[1].genMsgCycleTime, 0);
    // Just the signal's own four bits may be set, although -1 has ones in every bit; the upper
    // half of the byte must stay free for its neighbours.
    EXPECT_EQ(records[1].initValuesBuffer[0], 0x0F); // 4-bit signal with start value -1
    // 64-bit signal at bit 8 from the start bytes: bit 63 of the bytes is bit 55 of the signal.
    EXPECT_EQ(records[1].initValuesBuffer[7], 0x80);
    EXPECT_EQ(records[2].genMsgCycleTime, 20); // the first line of an attribute wins
    // Send list in file order; the box does not send message 1536.
    const QByteArray config = result.configMessage();
    // The receive list is just its end mark at 33, so the send list starts at 37. Five identifiers
    // of 4 bytes put its end mark at 57. The list includes 1024 and 1280, which have no record.
    EXPECT_EQ(config.mid(37, 4), QByteArray::fromHex("00030000"));
    EXPECT_EQ(config.mid(57, 4), QByteArray::fromHex("ffffffff"));
    // Records sorted by identifier: 256, 512, 768.
    EXPECT_EQ(config.mid(61, 4), QByteArray::fromHex("00010000"));
    EXPECT_EQ(config.mid(161, 4), QByteArray::fromHex("00020000"));
    EXPECT_EQ(config.mid(261, 4), QByteArray::fromHex("00030000"));
}

TEST(DbcFileParserTest, TheConfigurationExampleIsByteExact) {
    const Parsed result =
        parseText("BU_: ECU BOX\n"
                  "BO_ 256 First: 8 ECU\n SG_ A : 8|8@1+ (0.5,10) [0|255] \"\" BOX\n"
                  " SG_ M : 23|12@0+ (1,0) [0|0] \"\" BOX\n"
                  "BO_ 512 Second: 8 ECU\n SG_ B : 0|8@1+ (1,0) [0|0] \"\" BOX\n"
                  "BA_ \"GenMsgCycleTime\" BO_ 256 100;\n"
                  "BA_ \"GenSigStartValue\" SG_ 256 A 4;\n"
                  "BA_ \"GenSigStartValue\" SG_ 256 M 2748;\n",
                  {{"ECU", true}});
    ASSERT_FALSE(result.isError());
    // Built by hand instead of with the message class, so that an error in that class cannot hide
    // in both sides of the comparison.
    QByteArray expected("CONFIG_CAN_IDchannel0");
    expected += QByteArray::fromHex("a2000000" // total length 162
                                    "20a10700" // 500000 bit/s
                                    "00000000" // classic CAN
                                    "ffffffff" // no receive identifiers
                                    "00010000" // send 0x100
                                    "00020000" // send 0x200
                                    "ffffffff" // end of send identifiers
                                    "00010000" // record: identifier
                                    "64000000" // cycle time 100
                                    "00000000000000000000000000000000000000000000000008000000");
    // The box sends raw values: A's raw 4 (physically 12), and M's 0xABC in Motorola order from
    // its most significant bit at bit 23: byte 2 then the high nibble of byte 3.
    QByteArray initial(64, '\0');
    initial[1] = char(0x04);
    initial[2] = char(0xAB);
    initial[3] = char(0xC0);
    expected += initial;
    expected += "FILE_NAMEBody";
    // 21 for tag and channel, 12 for size, rate and bus kind, 4 for the empty receive list, 12 for
    // the send list, 100 for the record and 13 for the name make 162, the a2 in the size field.
    // The size counts the whole message, its own four bytes included.
    ASSERT_EQ(expected.size(), 162);
    EXPECT_EQ(result.configMessage(), expected);
    // The tree stores the same message with one element for each byte.
    EXPECT_EQ(result.map["VelmarBoxData"].size(), 162u);
    // The tree shows the physical value, 12, while the box is sent the raw value 4 for the same
    // signal.
    EXPECT_EQ(result.map["Init_Data_Map"][0][1], "A  :   0000000C"); // 4 × 0.5 + 10
}

// Files written by other tools: every white-space form reads as the plain one.
TEST(DbcFileParserTest, WhiteSpaceFormsReadLikeThePlainForm) {
    // Each case below is this text with one kind of change, so any difference in the result comes
    // from that change.
    const QString plain = "BU_: ECU\n"
                          "BO_ 869 Name: 8 ECU\n"
                          " SG_ Mux M : 0|8@1+ (1,0) [0|0] \"\" X\n"
                          " SG_ A m0 : 8|8@1+ (1,0) [0|100] \"km/h\" X\n"
                          " SG_ B m1 : 16|8@1- (0.5,-1) [-10|10] \"\" X,Y\n";
    struct Case {
        const char* name;
        QString text;
    };
    // QString::replace changes the string it is called on, so each case works on a copy. The last
    // case adds a block for signals that belong to no message; it must leave no trace in the lists
    // of messages, fields or attributes.
    const Case cases[] = {
        {"indented with tabs", QString(plain).replace(" SG_", "\t\tSG_").replace("BO_", "\tBO_")},
        {"blank lines inside the message", QString(plain).replace("X\n SG_ B", "X\n\n  \n SG_ B")},
        {"a blank before the message colon", QString(plain).replace("Name:", "Name :")},
        {"multiplexer marks glued to the colon",
         QString(plain).replace("m0 :", "m0:").replace("m1 :", "m1:")},
        {"blanks inside scaling and range",
         QString(plain).replace("(0.5,-1) [-10|10]", "( 0.5 , -1 )  [ -10 | 10 ]")},
        {"Windows line ends and trailing blanks", QString(plain).replace("\n", "  \r\n")},
        {"an independent signal block",
         plain + "BO_ 3221225472 VECTOR__INDEPENDENT_SIG_MSG: 0 Vector__XXX\n"
                 " SG_ Loose : 0|8@1+ (1,0) [0|0] \"\" X\n"},
    };
    const Parsed expected = parseText(plain);
    ASSERT_FALSE(expected.isError()) << expected.errorText().toStdString();
    // The three signals use 24 of 64 bits, and the 40 left need fillers of 32 and 8. Checking the
    // count first makes sure that the comparisons below do not run against a nearly empty result.
    ASSERT_EQ(expected.map["Data_Map"][0].size(), 5u); // Mux, A, B, two filler lines
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DbcFileParser parser;
        const Parsed result = parseText(c.text, {}, QStringLiteral("channel0"), &parser);
        ASSERT_FALSE(result.isError()) << result.errorText().toStdString();
        for (const char* key : {"obj_id", "obj_dlc", "CanSignalAttr", "node_sender", "Header_Map",
                                "Data_Map", "Init_Data_Map", "CanSignalLayout"})
            EXPECT_EQ(result.map[key], expected.map[key]) << key;
        // Reading the nodes is a separate pass over the text, so it has to cope with the same
        // forms. ECU is listed once although it also sends the message.
        EXPECT_EQ(parser.readNodes(c.text, false), QStringList({"BU_:", "ECU"}));
    }
}

// A file large enough to be read in several parts side by side. Each message lists ten signals
// against the order of their start bits, and a value table for the first; every seventh message
// has "Shared" with a table and a factor of its own, and the last message repeats the second
// one's identifier.
QString manyMessagesText(int messages, const QString& badLines = {}) {
    // The node "Late" sends the last message alone, so a test can see which of two messages with
    // one identifier gave the sender.
    QString text = QStringLiteral("BU_: N0 N1 N2 Late\n\n");
    // Tables are collected apart and added after all messages, so a table usually lies in a
    // different part of the text than the message it belongs to.
    QString tables;
    for (int m = 0; m < messages; ++m) {
        // The last message takes 0x101, which message 1 already has.
        const int id = m + 1 == messages ? 0x101 : 0x100 + m;
        text +=
            QStringLiteral("BO_ %1 M%2: 8 %3\n")
                .arg(id)
                .arg(m)
                .arg(m + 1 == messages ? QStringLiteral("Late") : QStringLiteral("N%1").arg(m % 3));
        // Ten signals of 6 bits fill bits 0 to 59 and are written from the highest down, so the
        // order of the lines and the order by start bit are exact opposites. The 4-bit signal
        // below fills the rest, so no filler lines appear.
        for (int k = 9; k >= 0; --k)
            text += QStringLiteral(" SG_ S%1_%2 : %3|6@1+ (1,0) [0|0] \"\" X\n")
                        .arg(m)
                        .arg(k)
                        .arg(k * 6);
        if (m % 7 == 0) {
            // The factor m + 1 differs for each "Shared", which tells later which message its
            // attributes came from.
            text += QStringLiteral(" SG_ Shared : 60|4@1+ (%1,0) [0|0] \"\" X\n").arg(m + 1);
            tables += QStringLiteral("VAL_ %1 Shared 0 \"from %2\" ;\n").arg(id).arg(m);
        } else {
            text += QStringLiteral(" SG_ T%1 : 60|4@1+ (1,0) [0|0] \"\" X\n").arg(m);
        }
        // Two messages share identifier 257, so such a table finds its signal by identifier and
        // name together.
        tables += QStringLiteral("VAL_ %1 S%2_0 %2 \"v%2\" ;\n").arg(id).arg(m);
        text += QLatin1Char('\n');
    }
    return text + badLines + tables;
}

// Parts are read on workers whatever the machine's load.
Parsed parseInParts(const QString& text) {
    DbcFileParser parser;
    // Has to be set before parsing, since it decides how the text is divided.
    parser.setReadingWorkers(3);
    return parseText(text, {}, QStringLiteral("channel0"), &parser);
}

TEST(DbcFileParserTest, AFileReadInPartsKeepsTheOrderAndTheFirstAndLastOfEveryName) {
    constexpr int messages = 2000;
    // Names, identifiers and tables repeat across distant messages, so the results of the parts
    // have to be joined in file order, not in the order in which the workers finish.
    const Parsed result = parseInParts(manyMessagesText(messages));
    ASSERT_FALSE(result.isError()) << result.errorText().toStdString();
    const Json& ids = result.map["obj_id"];
    ASSERT_EQ(ids.size(), size_t(messages));
    for (int m = 0; m < messages; ++m) {
        SCOPED_TRACE(m);
        const size_t at = size_t(m);
        EXPECT_EQ(ids[at], m + 1 == messages ? 0x101 : 0x100 + m);
        // Expected by start bit, from S_0 to S_9, although the text lists them the other way
        // round.
        std::vector<std::string> fieldLines;
        for (int k = 0; k < 10; ++k)
            fieldLines.push_back(QStringLiteral("S%1_%2  :   6").arg(m).arg(k).toStdString());
        fieldLines.push_back(m % 7 == 0 ? "Shared  :   4"
                                        : QStringLiteral("T%1  :   4").arg(m).toStdString());
        EXPECT_EQ(strings(result.map["Data_Map"][at]), fieldLines);
        const Json& layout = result.map["CanSignalLayout"][at];
        ASSERT_EQ(layout.size(), 11u);
        // The layout keeps the order of the signal lines: S_9 comes first, so S_0, the one with
        // the table, is at index 9 and the 4-bit signal at index 10.
        EXPECT_EQ(layout[9]["values"], Json({{std::to_string(m), "v" + std::to_string(m)}}));
        EXPECT_EQ(layout[10].contains("values"), m % 7 == 0);
    }
    // The first table of a name is the one listed, where the name's first signal with a table
    // stands; a signal attribute stands where the name's first field line does and takes the
    // values of its last.
    const Json& tables = result.map["Signals_Values_Map"];
    // One name for each message, plus "Shared", which many messages have but which is listed once.
    ASSERT_EQ(tables.size(), size_t(messages) + 1);
    auto table = tables.begin();
    EXPECT_EQ(table.key(), "S0_0");
    EXPECT_EQ((++table).key(), "Shared");
    EXPECT_EQ(table.value(), Json({{"0", "from 0"}}));
    EXPECT_EQ((++table).key(), "S1_0");
    EXPECT_EQ(std::prev(tables.end()).key(), "S" + std::to_string(messages - 1) + "_0");
    const Json& attributes = result.map["CanSignalAttr"];
    // Message 0 puts its ten S signals at places 0 to 9, so "Shared" is at 10 and stays there when
    // later messages change its values.
    EXPECT_EQ(std::next(attributes.begin(), 10).key(), "Shared");
    // Whole-number division finds the last multiple of 7: 1999 / 7 is 285 and 285 × 7 is 1995, so
    // the factor expected is 1996.
    const int lastShared = (messages - 1) / 7 * 7;
    EXPECT_EQ(attributes["Shared"]["signaFactor"], double(lastShared + 1));
    // An identifier keeps the place of its first message and the node of its last.
    const Json& senders = result.map["node_sender"];
    // One fewer than the messages, because two of them share identifier 257.
    EXPECT_EQ(senders.size(), size_t(messages) - 1);
    EXPECT_EQ(std::next(senders.begin(), 1).key(), "257");
    EXPECT_EQ(senders["257"], "Late");
}

// However the file is divided, the problem reported is the first one in the file.
TEST(DbcFileParserTest, AFileReadInPartsReportsItsFirstProblem) {
    constexpr int messages = 2000;
    // The bit field has a minus sign where the bar belongs, which ends the parse with an error
    // instead of skipping the line.
    const QString bad = QStringLiteral(" SG_ Bad : 0-8@1+ (1,0) [0|0] \"\" X\n");
    QString text = manyMessagesText(messages);
    // Line 4 is the first signal line of the first message; the last message's lines come just
    // before the value tables.
    const qsizetype lastMessage = text.indexOf(QStringLiteral("BO_ 257 M%1").arg(messages - 1));
    ASSERT_GT(lastMessage, 0);
    // Lines count from 1, so the number of line breaks before the message, plus one, is its line.
    const qsizetype lastMessageLine = text.left(lastMessage).count(QLatin1Char('\n')) + 1;
    // The bad line goes directly after the message line, hence the expected number lastMessageLine
    // + 1 below.
    const QString lateOnly =
        QString(text).insert(text.indexOf(QLatin1Char('\n'), lastMessage) + 1, bad);
    const Parsed late = parseInParts(lateOnly);
    ASSERT_TRUE(late.isError());
    // The blank after the number keeps a longer number with the same first digits from matching.
    EXPECT_TRUE(late.errorText().startsWith(QStringLiteral("Line %1 ").arg(lastMessageLine + 1)))
        << late.errorText().toStdString();

    const qsizetype firstMessageEnd =
        lateOnly.indexOf(QLatin1Char('\n'), lateOnly.indexOf("BO_ 256")) + 1;
    // Now the first and the last part each hold a bad line. A worker may reach the later one
    // first, yet the earlier one has to be reported.
    const Parsed both = parseInParts(QString(lateOnly).insert(firstMessageEnd, bad));
    ASSERT_TRUE(both.isError());
    EXPECT_TRUE(both.errorText().startsWith(QStringLiteral("Line 4 ")))
        << both.errorText().toStdString();
}

// However many workers read a large file, and whether it is given as text or read from a file,
// its stored text is the same. With blank lines after every line, its lines take more memory than
// its stored text, in whose room they are read.
TEST(DbcFileParserTest, EveryWayOfReadingALargeFileGivesTheSameStoredText) {
    const QString text = manyMessagesText(2000);
    // Uses a fresh parser for each run, so that nothing kept from an earlier parse can make the
    // results agree.
    const auto storedText = [](const QString& fileName, bool isPath, int workers) {
        DbcFileParser parser;
        parser.setReadingWorkers(workers);
        const DbcParseResult result =
            parser.parseFile(QStringLiteral("/unused/Body.json"), fileName, isPath,
                             QStringLiteral("channel0"), {}, QString());
        EXPECT_FALSE(result.isError()) << result.errorText.toStdString();
        return result.storedText;
    };
    // Serves as the reference for all runs below. It has to be checked for being non-empty, or
    // equal failures would pass as equal results.
    const QByteArray expected = storedText(text, false, 0);
    ASSERT_FALSE(expected.isEmpty());
    for (const int workers : {1, 3}) {
        SCOPED_TRACE(workers);
        EXPECT_EQ(storedText(text, false, workers), expected);
    }

    QTemporaryDir folder;
    // Turns each line break into 40, which adds blank lines without changing the content, so the
    // same stored text is expected.
    const QString spaced = QString(text).replace(QLatin1Char('\n'), QString(40, QLatin1Char('\n')));
    for (const QString& content : {text, spaced}) {
        const QString path = folder.filePath(QStringLiteral("large.dbc"));
        QFile file(path);
        // Both contents use the same path; truncating keeps the end of a longer earlier content
        // from staying behind.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content.toLatin1());
        // Closing writes out what is still buffered, which must happen before the parser opens the
        // same path.
        file.close();
        for (const int workers : {0, 3}) {
            SCOPED_TRACE(testing::Message() << content.size() << " bytes, " << workers);
            EXPECT_EQ(storedText(path, true, workers), expected);
        }
    }
}

TEST(DbcFileParserTest, BadInputGivesAClearError) {
    struct Case {
        const char* name;
        QString text;
    };
    // Most cases break one piece of syntax; the others aim at numbers. Start bit 600 lies in byte
    // 75, past the 64 start bytes of a record. The message length does not fit in 32 bits. The
    // negative start bit still fits in 64 bits, so reading the number succeeds and its range has
    // to be checked.
    const Case cases[] = {
        {"empty text", ""},
        {"no message", "VERSION \"\"\nBU_: A\n"},
        {"message line too short", "BO_ 1 A: 8\n"},
        {"bit field without bar", "BO_ 1 A: 8 N\n SG_ S : 0-8@1+ (1,0) [0|0] \"\" X\n"},
        {"scaling without comma", "BO_ 1 A: 8 N\n SG_ S : 0|8@1+ (1) [0|0] \"\" X\n"},
        {"range without bracket", "BO_ 1 A: 8 N\n SG_ S : 0|8@1+ (1,0) 0|0 \"\" X\n"},
        {"comment without quotes",
         "BO_ 1 A: 8 N\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" X\nCM_ SG_ 1 S none;\n"},
        {"start value past 64 bytes",
         "BO_ 1 A: 8 N\n SG_ S : 600|8@1+ (1,0) [0|0] \"\" X\nBA_ \"GenMsgCycleTime\" BO_ 1 10;\n"
         "BA_ \"GenSigStartValue\" SG_ 1 S 1;\n"},
        {"absurd message length", "BO_ 1 A: 99999999999 N\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" X\n"},
        {"negative start bit",
         "BO_ 1 A: 8 N\n SG_ S : -9000000000000000000|8@1+ (1,0) [0|0] \"\" X\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed result = parseText(c.text);
        // An error comes with a text to show and leaves both outputs empty, so a caller cannot
        // store or send half a result.
        EXPECT_TRUE(result.isError());
        EXPECT_FALSE(result.errorText().isEmpty());
        EXPECT_TRUE(result.result.storedText.isEmpty());
        EXPECT_TRUE(result.configMessage().isEmpty());
    }
    DbcFileParser parser;
    const Parsed unreadable = parsed(
        parser.parseFile("/x/Body.json", "/no/such/file.dbc", true, "channel0", {}, QString()));
    // A file that cannot be opened is reported like a syntax error, through the result; parseFile
    // is not expected to throw here.
    EXPECT_TRUE(unreadable.isError());
    EXPECT_TRUE(unreadable.errorText().contains("cannot be read"));
    // The configuration message names the database after the stored file, which needs a name
    // before its extension.
    const Parsed withoutExtension =
        parsed(parser.parseFile("/x/Body", "BO_ 1 A: 8 N\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" X\n",
                                false, "channel0", {}, QString()));
    EXPECT_TRUE(withoutExtension.isError());
    EXPECT_TRUE(withoutExtension.errorText().contains("has no extension"));
    EXPECT_TRUE(withoutExtension.result.storedText.isEmpty());
    EXPECT_TRUE(withoutExtension.configMessage().isEmpty());
}

TEST(DbcFileParserTest, StoresTheResultAndAFailedParseKeepsTheStoredFile) {
    test::TemporarySettings settings;
    QTemporaryDir folder;
    const QString stored = folder.filePath("Body.json");
    DbcFileParser first;
    // Passing a folder is what makes the parser save; the same call with an empty folder writes
    // nothing.
    const Parsed good =
        parsed(first.parseFile(stored, "BO_ 1 A: 8 N\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" X\n", false,
                               "channel0", {}, folder.path()));
    ASSERT_FALSE(good.isError());
    // Parsing and saving report separately, so a test of the error state alone would miss a failed
    // save.
    EXPECT_FALSE(good.result.saveError.has_value());
    EXPECT_EQ(EncipheredJsonFile::read(stored), good.map);

    DbcFileParser second;
    // Aims at the same path as the good parse, so a parser that opened the file for writing before
    // it knew the result would destroy it.
    const DbcParseResult bad =
        second.parseFile(stored, "BO_ 1 A: 8\n", false, "channel0", {}, folder.path());
    EXPECT_TRUE(bad.isError());
    EXPECT_EQ(EncipheredJsonFile::read(stored), good.map);

    DbcFileParser noFolder;
    // The folder exists and could be written to, so the file is missing just because no folder was
    // passed.
    const QString elsewhere = folder.filePath("Other.json");
    noFolder.parseFile(elsewhere, "BO_ 1 A: 8 N\n", false, "channel0", {}, QString());
    EXPECT_FALSE(QFile::exists(elsewhere));

    // A parse job on a worker is given the password; the file opens with the same one.
    DbcFileParser worker(QString(), QStringLiteral("job password"));
    const QString workerFile = folder.filePath("Worker.json");
    worker.parseFile(workerFile, "BO_ 1 A: 8 N\n", false, "channel0", {}, folder.path());
    // Reading with the password given to the constructor succeeds, so the file was enciphered with
    // that one.
    EXPECT_NO_THROW(AesCrypt::readFile(workerFile, QStringLiteral("job password")));

    DbcFileParser unwritable;
    // The folder "missing" does not exist, so writing fails after a good parse. The result must
    // stay usable and carry the save error beside it.
    const DbcParseResult unsaved =
        unwritable.parseFile(folder.filePath("missing/Body.json"), "BO_ 1 A: 8 N\n", false,
                             "channel0", {}, folder.path());
    EXPECT_FALSE(unsaved.isError());
    EXPECT_TRUE(unsaved.saveError.has_value());
}

// A file's lines end at "\n", "\r\n" or a lone "\r"; a given text's at "\n" only.
TEST(DbcFileParserTest, FileLinesEndAtEveryLineBreakForm) {
    // Contains an empty line in the middle and ends without a break. Both are places where a
    // reader of "\r\n" or "\r" can easily lose or add a line.
    const QByteArray plain = "BU_: ECU\n"
                             "BO_ 16 A: 8 ECU\n"
                             " SG_ S : 0|8@1+ (1,0) [0|255] \"\" X\n"
                             "\n"
                             "BO_ 17 B: 2 ECU\n"
                             "CM_ SG_ 16 S \"comment\";\n"
                             "VAL_ 16 S 0 \"Off\" 1 \"On\" ;";
    QTemporaryDir folder;
    const Parsed expected = parseText(QString::fromLatin1(plain));
    ASSERT_FALSE(expected.isError()) << expected.errorText().toStdString();
    // Makes sure that both messages were found in the reference, since the comparisons below would
    // say little if both sides lacked one.
    ASSERT_EQ(expected.map["obj_id"], Json::parse("[16, 17]"));
    for (const QByteArray& lineEnd : {QByteArray("\n"), QByteArray("\r\n"), QByteArray("\r")}) {
        SCOPED_TRACE(lineEnd.toStdString());
        const QString path = folder.filePath(QStringLiteral("lines.dbc"));
        QFile file(path);
        // Opened without QIODevice::Text, so the line ends reach the file exactly as written,
        // whatever the platform.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(plain).replace("\n", lineEnd));
        file.close();
        // The parser is a temporary that is gone after this statement; the result holds its own
        // data and can still be used.
        const Parsed fromFile =
            parsed(DbcFileParser().parseFile(QStringLiteral("/unused/Body.json"), path, true,
                                             QStringLiteral("channel0"), {}, QString()));
        ASSERT_FALSE(fromFile.isError()) << fromFile.errorText().toStdString();
        EXPECT_EQ(fromFile.map, expected.map);
    }
}

// A file is ISO-8859-1: each byte is one character, stored as UTF-8. A given text may hold any
// character; a description keeps its last letter whatever its UTF-8 bytes are.
TEST(DbcFileParserTest, TextsKeepTheirCharacters) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("latin1.dbc"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The literal is split after \xb0 because C is a hexadecimal digit and would otherwise become
    // part of the escape.
    file.write("BU_: Ger\xe4t\r\n"
               "BO_ 16 T\xfcr: 8 Ger\xe4t\r\n"
               " SG_ Temp : 0|8@1+ (1,0) [0|255] \"\xb0"
               "C\" X\r\n"
               "VAL_ 16 Temp 0 \"k\xfchl \" 1 \"hei\xdf\" ;\r\n");
    file.close();
    DbcFileParser parser;
    const Parsed fromFile = parsed(parser.parseFile(QStringLiteral("/unused/Body.json"), path, true,
                                                    QStringLiteral("channel0"), {}, QString()));
    ASSERT_FALSE(fromFile.isError()) << fromFile.errorText().toStdString();
    // The single byte FC of the file comes out as the two bytes C3 BC, the UTF-8 form of the same
    // letter.
    EXPECT_EQ(strings(fromFile.map["Header_Map"]),
              std::vector<std::string>({"TX CAN Message  T\xc3\xbcr:  0x10"}));
    EXPECT_EQ(fromFile.map["node_sender"]["16"], "Ger\xc3\xa4t");
    EXPECT_EQ(fromFile.map["CanSignalLayout"][0][0]["unit"], "\xc2\xb0"
                                                             "C");
    // The blank at the end of the first description is cut off, while its letters stay whole.
    EXPECT_EQ(fromFile.map["Signals_Values_Map"]["Temp"],
              Json::parse("{\"0\": \"k\xc3\xbchl\", \"1\": \"hei\xc3\x9f\"}"));
    // The nodes are read in a pass of their own, which must decode the bytes in the same way.
    EXPECT_EQ(parser.readNodes(path, true),
              QStringList({QStringLiteral("BU_:"), QStringLiteral("Ger\u00e4t")}));

    // "\u00e0" ends in the byte 0xA0 and "\u0105" in 0x85 in UTF-8, which are blanks in
    // ISO-8859-1.
    const Parsed fromText =
        parseText(QStringLiteral("BU_: N\u2713\n"
                                 "BO_ 16 M: 8 N\u2713\n"
                                 " SG_ S : 0|8@1+ (1,0) [0|255] \"\u2103\" X\n"
                                 "VAL_ 16 S 0 \"\u2713 \u00e0 \" 1 \"\u0105\" ;\n"),
                  {{QStringLiteral("N\u2713"), false}});
    ASSERT_FALSE(fromText.isError()) << fromText.errorText().toStdString();
    // The sender is marked false in the node map, which gives RX here. It also shows that a node
    // name outside ISO-8859-1 is matched with its map entry.
    EXPECT_EQ(strings(fromText.map["Header_Map"]),
              std::vector<std::string>({"RX CAN Message  M:  0x10"}));
    EXPECT_EQ(fromText.map["node_sender"]["16"], "N\xe2\x9c\x93");
    EXPECT_EQ(fromText.map["CanSignalLayout"][0][0]["unit"], "\xe2\x84\x83");
    // Just the real blank at the end is trimmed, so the two-byte letters before it keep their last
    // byte.
    EXPECT_EQ(fromText.map["Signals_Values_Map"]["S"],
              Json::parse("{\"0\": \"\xe2\x9c\x93 \xc3\xa0\", \"1\": \"\xc4\x85\"}"));
}

TEST(DbcFileParserTest, ReadNodes) {
    DbcFileParser parser;
    // BAR sends a message but is missing from the node line, so it is put in front. The node line
    // follows with its keyword as the first entry, and PCM1, which is in both places, is not
    // repeated.
    EXPECT_EQ(parser.readNodes("BU_: PCM1 FOO\nBO_ 1 A: 8 PCM1\nBO_ 2 B: 8 BAR\n", false),
              QStringList({"BAR", "BU_:", "PCM1", "FOO"}));
    // Unlike parseFile, readNodes has no result object to carry an error, so a missing node line
    // and an unreadable file are both reported by throwing.
    EXPECT_THROW(parser.readNodes("BO_ 1 A: 8 PCM1\n", false), DbcParseError);
    EXPECT_THROW(parser.readNodes("/no/such.dbc", true), DbcParseError);
}

} // namespace
} // namespace velmar
