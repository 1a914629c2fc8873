// The bus model read straight from the stored text is the model read through the JSON tree, for
// the public DBC and LDF files, for generated databases and for hand-made texts at the edges of
// the format; text that is not JSON is refused as the JSON parser refuses it.
#include "busdb/bus_model_reader.h"
#include "busdb/busdb_keys.h"
#include "busdb/dbc_file_parser.h"
#include "busdb/enciphered_json_file.h"
#include "busdb/json_cursor.h"
#include "busdb/json_text_reader.h"
#include "busdb/ldf_parse_error.h"
#include "busdb/stored_database_lists.h"
#include "ldf_test_support.h"
#include "support/temporary_settings.h"
#include "support/testdata.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <limits>

namespace velmar {
namespace {

using Json = nlohmann::ordered_json;

// Key lists are compared first, order included. The ASSERT leaves this helper on a difference, so
// the loop looks up only keys that both maps hold. Values are compared inside EXPECT_TRUE, so a
// failure names the key instead of printing the value.
template <class Value>
void expectSameMap(const OrderedMap<QString, Value>& a, const OrderedMap<QString, Value>& b) {
    ASSERT_EQ(a.keys(), b.keys());
    for (const QString& key : a.keys())
        EXPECT_TRUE(a.value(key) == b.value(key)) << key.toStdString();
}

// A fatal failure inside expectSameMap returns from that helper alone, so the comparisons after it
// still run and one failing model can report several differing members.
void expectSameModel(const ParameterCanObj& a, const ParameterCanObj& b) {
    expectSameMap(a.listDataChild, b.listDataChild);
    expectSameMap(a.listDatainit, b.listDatainit);
    EXPECT_EQ(a.dictionaryMessageIds, b.dictionaryMessageIds);
    EXPECT_EQ(a.NodeSender, b.NodeSender);
    // Presence has to agree before the contents are compared: if b alone lacked the attributes,
    // dereferencing its empty optional would be undefined. The ASSERT returns here in that case.
    ASSERT_EQ(a.signalAttributes.has_value(), b.signalAttributes.has_value());
    if (a.signalAttributes)
        expectSameMap(*a.signalAttributes, *b.signalAttributes);
    EXPECT_EQ(a.signalDefinitions, b.signalDefinitions);
    EXPECT_EQ(a.listDataHeader(), b.listDataHeader());
    EXPECT_EQ(a.dictionaryMessagedlc(), b.dictionaryMessagedlc());
    EXPECT_EQ(a.dictionaryMessageIdsIdsString(), b.dictionaryMessageIdsIdsString());
    EXPECT_EQ(a.dictionaryMessageIdsBits(), b.dictionaryMessageIdsBits());
}

// Both readers give the same model for the stored object and its text, and the text written
// from the object read back is the same text byte for byte.
void expectSameFromTextAndTree(const Json& stored, bool linVariant) {
    // The text is written once from the stored object, so both readers start from the same
    // content. An object built this way holds each key once; repeated keys can be tested only from
    // a handwritten text, as the edge cases below do.
    const std::string text = EncipheredJsonFile::toText(stored);
    const auto fromText = BusModelReader::fromStoredText(text, linVariant);
    const auto fromTree = BusModelReader::fromStoredObject(stored, linVariant);
    // This is fatal because both results are dereferenced on the next line.
    ASSERT_TRUE(fromText && fromTree);
    expectSameModel(*fromText, *fromTree);
    // The member order has to survive the round trip for the bytes to match, which is why the tree
    // is an ordered_json; the default nlohmann::json sorts its keys.
    EXPECT_EQ(EncipheredJsonFile::toText(parseOrderedJson(text)), text);
}

// Goes through the whole import: each file is parsed to its stored text, that text becomes a tree,
// and the tree is handed to the comparison with the CAN variant selected.
TEST(StoredModelTextTest, PublicDbcFilesGiveTheSameModelFromTextAndTree) {
    VELMAR_SKIP_WITHOUT_TESTDATA("dbc");
    const QDir folder(QStringLiteral(VELMAR_TESTDATA_DIR "/dbc"));
    int compared = 0;
    for (const QString& name : folder.entryList({"*.dbc", "*.DBC"}, QDir::Files, QDir::Name)) {
        SCOPED_TRACE(name.toStdString());
        DbcFileParser parser;
        // The second argument is a path here and goes with true; the generated databases below
        // pass the DBC text itself with false.
        const DbcParseResult result =
            parser.parseFile(QStringLiteral("/unused/") + name + QStringLiteral(".json"),
                             folder.filePath(name), true, QStringLiteral("channel0"), {}, {});
        // A file the parser reports as faulty is left out instead of failing the test, so the
        // count after the loop is needed to notice when too many are left out.
        if (result.isError())
            continue;
        expectSameFromTextAndTree(parseOrderedJson(result.storedText.toStdString()), false);
        ++compared;
    }
    // Without this lower bound the test would pass even if the folder were empty or the parser
    // refused every file.
    EXPECT_GE(compared, 70);
}

// The LDF import hands its result to a writer instead of returning it, so a recording writer
// catches the stored object, which is then compared with the LIN variant selected.
TEST(StoredModelTextTest, PublicLdfFilesGiveTheSameModelFromTextAndTree) {
    VELMAR_SKIP_WITHOUT_TESTDATA("ldf");
    const QDir folder(QStringLiteral(VELMAR_TESTDATA_DIR "/ldf"));
    int compared = 0;
    for (const QString& name : folder.entryList({QStringLiteral("*.ldf")}, QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        // The settings object is created anew for each file, and the path of that file is set
        // before the import runs, since run() itself receives only the text.
        test::TemporarySettings settings;
        PrefService::setString(LDF_FILE_PATH, folder.filePath(name));
        QFile source(folder.filePath(name));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        test::RecordingLdfWriter writer;
        test::LdfImportRun import(writer);
        // Latin-1 maps every byte to one character, so decoding cannot fail whatever the file
        // holds. LdfParseError is the one exception accepted here; another type would fail the
        // test.
        try {
            import.run(QString::fromLatin1(source.readAll()));
        } catch (const LdfParseError&) {
            continue; // files the import refuses are covered by the LDF tests
        }
        // An import can end without storing anything, and stored[0] below would then be out of
        // range.
        if (writer.stored.empty())
            continue;
        // Just the first stored entry is compared; the second half of the pair is the JSON object.
        expectSameFromTextAndTree(writer.stored[0].second, true);
        ++compared;
    }
    EXPECT_GE(compared, 10);
}

// Messages of ten signals in both byte orders, signed and unsigned, with units, multiplexing,
// value tables (one long enough to be hashed, with a repeated value) and texts beyond ASCII.
QString generatedDbc(int messages) {
    QString text = QStringLiteral("VERSION \"\"\n\nBS_:\n\nBU_: Gateway Engine\n\n");
    // Value tables are gathered apart and appended after the last message, because in a DBC file
    // the VAL_ lines follow the BO_ blocks.
    QString tail;
    for (int m = 0; m < messages; ++m) {
        // Steps of three keep the identifiers distinct and within the 11-bit range: with 400
        // messages the last is 0x100 + 399 * 3 = 1453, or 0x5AD.
        const int id = 0x100 + m * 3;
        text += QStringLiteral("BO_ %1 Msg_%2: 8 %3\n")
                    .arg(id)
                    .arg(m)
                    .arg(m % 2 ? "Engine" : "Gateway");
        for (int s = 0; s < 10; ++s) {
            // The DBC start bit of a big-endian signal is its most significant bit, that of a
            // little-endian one its least. Signal 3 therefore starts at 3 * 6 + 5 = 23, the top of
            // its six bits, and signal 4 at 4 * 6 = 24, the bottom of its own.
            const bool motorola = s % 3 == 0;
            // Signal 0 is the multiplexer and signal 1 belongs to its group 0. Signal 0 also gets
            // the offset -0, a negative zero that both readers have to treat alike.
            text += QStringLiteral(" SG_ S_%1_%2 %3: %4|6@%5%6 (0.25,-%7) [-40|1000.5] \"%8\" "
                                   "Gateway\n")
                        .arg(m)
                        .arg(s)
                        .arg(s == 0   ? QStringLiteral("M ")
                             : s == 1 ? QStringLiteral("m0 ")
                                      : "")
                        .arg(motorola ? s * 6 + 5 : s * 6)
                        .arg(motorola ? 0 : 1)
                        .arg(s % 2 ? '-' : '+')
                        .arg(s)
                        .arg(s % 4 == 0 ? QStringLiteral("°C") : QStringLiteral("km/h"));
            // Signal 4 of each message gets the long table: values 0 to 19 and then 3 once more,
            // 21 entries for 20 different values.
            if (s == 4) {
                tail += QStringLiteral("VAL_ %1 S_%2_%3").arg(id).arg(m).arg(s);
                // The doubled backslash puts a backslash and the characters u00fc into the DBC
                // text, not the letter ü, so this label resembles a JSON escape before any JSON is
                // written.
                for (int v = 0; v < 20; ++v)
                    tail += QStringLiteral(" %1 \"Stufe %2 \\u00fc Zündung\"").arg(v).arg(v);
                tail += QStringLiteral(" 3 \"again\" ;\n");
            } else if (s % 2) {
                // The odd signals are the signed ones, so the negative table value -1 is one they
                // can really take.
                tail += QStringLiteral("VAL_ %1 S_%2_%3 0 \"Aus\" -1 \"Fehler ✓\" ;\n")
                            .arg(id)
                            .arg(m)
                            .arg(s);
            }
        }
        text += QLatin1Char('\n');
    }
    return text + tail;
}

// A generated text must parse, so an error fails the test here, whereas the public files are
// skipped. The sizes take the comparison from a single message to 400 messages with 4000 signals.
TEST(StoredModelTextTest, GeneratedDatabasesGiveTheSameModelFromTextAndTree) {
    for (const int messages : {1, 40, 400}) {
        SCOPED_TRACE(messages);
        DbcFileParser parser;
        const DbcParseResult result =
            parser.parseFile(QStringLiteral("/unused/generated.json"), generatedDbc(messages),
                             false, QStringLiteral("channel0"), {}, {});
        ASSERT_FALSE(result.isError()) << result.errorText.toStdString();
        expectSameFromTextAndTree(parseOrderedJson(result.storedText.toStdString()), false);
    }
}

// A database text around the members given, which replace or add to a one-message database.
std::string database(const std::string& members) {
    // The given members are placed last. Since the last value of a repeated key counts,
    // database(R"("obj_dlc": [8, 8])") replaces the good list, while a new key is simply added.
    // Without members the comma is left out too, because a trailing one would not be JSON.
    return R"({"obj_id": [16], "obj_dlc": [8], "Header_Map": ["TX CAN Message  A  0x10"],
               "Data_Map": [["S  :   8"]], "Init_Data_Map": [["S  :   0"]],
               "node_sender": {"16": "ECU"})" +
           (members.empty() ? std::string() : ", " + members) + "}";
}

TEST(StoredModelTextTest, EdgesOfTheFormatGiveTheSameModelFromTextAndTree) {
    // The signal has two "values" tables, and the second replaces the first as a whole. In the
    // second, "0" is repeated and ends as "Zero", while "-0" stays an entry of its own because the
    // keys are compared as text and not as numbers.
    const std::string layout =
        R"("CanSignalLayout": [[{"name": "S", "startBit": 0, "length": 8, "byteOrder":
            "big_endian", "signed": true, "factor": null, "offset": -1.5e2, "minimum": 1E-400,
            "maximum": 18446744073709551615, "unit": "°C", "values": {"1": "x", "-2": "y",
            "1": "z"}, "values": {"0": "Null", "0": "Zero", "-0": "neg"}, "extra": [{}]}]])";
    // The variant defaults to CAN, so only the LIN row has to name it.
    struct Case {
        const char* name;
        std::string text;
        bool lin = false;
    };
    // The hand checks after the loop pick rows by position (1, 2, 4, 11, 12 and 13), so a new row
    // belongs at the end unless those numbers are changed too. In the LIN row the "unused" entries
    // have the wrong type on purpose: the row passes only if both readers get by without them.
    const Case cases[] = {
        {"plain", database("")},
        {"escapes and UTF-8 in texts",
         R"({"obj_id": [16], "obj_dlc": [8],
             "Header_Map": ["TX \u00fc \ud83d\ude00 \"q\" \\ \/ \b\f\n\r\t Zündung ✓"],
             "Data_Map": [["S\u0020 :   8", null]], "Init_Data_Map": [["S :   \u0030", null]],
             "node_sender": {"16": null, "16": "Second"}})"},
        {"numbers of every form",
         R"({"obj_id": [1.0, true, -0, 18446744073709551615, -5e0], "obj_dlc": [8, 8.9, 0, 1, 2],
             "Header_Map": ["a", "b", "c", "d", "e"], "Data_Map": [[], [], [], [], []],
             "Init_Data_Map": [[], [], [], [], []], "node_sender": {}})"},
        {"a repeated member counts with its last value",
         R"({"obj_id": "wrong", "obj_dlc": [8], "Header_Map": ["H"], "Data_Map": [["S  :   8"]],
             "Init_Data_Map": [["S  :   0"]], "node_sender": {}, "obj_id": [7]})"},
        {"signal layout with repeated keys and tables", database(layout)},
        {"layout that is not a list", database(R"("CanSignalLayout": {"a": 1})")},
        {"attributes as objects, null and other values",
         database(R"("CanSignalAttr": {"S": {"signaFactor": 0.5, "signaoffset": null,
                    "signalMin": true, "other": "x"}, "T": 5, "S": {"signalMax": -1}})")},
        {"attributes as a list", database(R"("CanSignalAttr": [{"signaFactor": 2}, null])")},
        {"attributes null", database(R"("CanSignalAttr": null)")},
        {"lists written as a single text, an object or null",
         database(R"("Data_Map": ["S  :   8"], "Init_Data_Map": [{"a": "S  :   1"}],
                    "CanSignalLayout": [{"x": {"name": "S", "startBit": 2, "length": 3,
                    "byteOrder": "little_endian"}}])")},
        {"LIN frames without identifier and without length",
         R"({"obj_id": [255, 3, 4, 5], "obj_dlc": ["unused", 2, 0, 1],
             "Header_Map": ["F3", "F5", ["unused"]], "Data_Map": [["A : 3", "B : x"], ["C:9"]],
             "Init_Data_Map": [["A : 0", "B : 0"], ["C : 0"]], "node_sender": {"3": "Master"}})",
         true},
        {"numbers beyond the integer range",
         R"({"obj_id": [1e300, -1e300, 9.3e18], "obj_dlc": [8, 8, 8], "Header_Map": ["a", "b",
             "c"], "Data_Map": [[], [], []], "Init_Data_Map": [[], [], []], "node_sender": {}})"},
        {"a wrongly typed value replaced by a later one under the same key",
         database(R"("CanSignalLayout": [[{"name": 5, "startBit": "0", "length": null,
                    "byteOrder": [], "signed": 1, "valueType": 2, "factor": true,
                    "offset": "1", "minimum": {}, "maximum": false, "unit": 3,
                    "multiplexer": [], "values": {"1": 1, "2": "two", "1": "one"},
                    "values": {"0": null, "0": "Zero"}, "name": "S", "startBit": 4,
                    "length": 8, "byteOrder": "big_endian", "signed": true,
                    "valueType": "float", "factor": 0.5, "offset": null, "minimum": -1,
                    "maximum": 1, "unit": "V", "multiplexer": "M"}]],
                    "CanSignalAttr": {"S": {"signalMin": true, "signalMin": 2}, "T": 1,
                    "U": [false], "T": {"signaFactor": "x"}, "T": {"signaFactor": 3},
                    "U": null})")},
        {"a layout beyond the integer range",
         database(R"("CanSignalLayout": [[{"name": "S", "startBit": 1e300, "length": -1e300,
                    "byteOrder": "little_endian"}]])")},
    };
    // The tree is parsed from the same handwritten text. Writing the text from a tree, as
    // expectSameFromTextAndTree does, would lose the repeated keys and the escapes these rows are
    // about.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fromText = BusModelReader::fromStoredText(c.text, c.lin);
        const auto fromTree = BusModelReader::fromStoredObject(parseOrderedJson(c.text), c.lin);
        ASSERT_TRUE(fromText && fromTree);
        expectSameModel(*fromText, *fromTree);
    }

    // Checked by hand beside the comparison.
    const auto escaped = BusModelReader::fromStoredText(cases[1].text, false);
    EXPECT_EQ(escaped->listDataHeader().at(0),
              QString::fromUtf8("TX ü \xF0\x9F\x98\x80 \"q\" \\ / \b\f\n\r\t Zündung ✓"));
    // The null first given for "16" does no harm, because the later text under the same key
    // replaces it.
    EXPECT_EQ(escaped->NodeSender.value("16"), "Second");
    const auto numbers = BusModelReader::fromStoredText(cases[2].text, false);
    // The ids come out in ascending order: 1.0 and true both give 1, -0 gives 0 and -5e0 gives -5.
    // The integer 18446744073709551615 keeps its 64 bits and so reads as -1, unlike the huge
    // floating-point numbers of row 11, which are clamped.
    EXPECT_EQ(numbers->dictionaryMessageIds, QList<qint64>({-5, -1, 0, 1, 1}));
    const auto layoutModel = BusModelReader::fromStoredText(cases[4].text, false);
    const SignalDefinition& signal = layoutModel->signalDefinitions.at(0).at(0);
    // A null factor counts as the neutral 1. The minimum 1E-400 is too small for a double and
    // becomes 0 instead of being refused, and the maximum, 2^64 - 1, is read as the nearest
    // double.
    EXPECT_EQ(signal.factor, 1.0);
    EXPECT_EQ(signal.offset, -150.0);
    EXPECT_EQ(signal.minimum, 0.0);
    EXPECT_EQ(signal.maximum, 18446744073709551615.0);
    EXPECT_EQ(signal.valueDescriptions,
              (QList<QPair<QString, QString>>{{"0", "Zero"}, {"-0", "neg"}}));
    // Beyond the range of a 64-bit integer a stored number takes the nearer end of the range.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    const auto huge = BusModelReader::fromStoredText(cases[11].text, false);
    // 9.3e18 lies just above the largest qint64, about 9.22e18, so it is clamped like 1e300. The
    // two equal ids that result both stay in the list.
    EXPECT_EQ(huge->dictionaryMessageIds, QList<qint64>({lowest, highest, highest}));
    const auto replaced = BusModelReader::fromStoredText(cases[12].text, false);
    // Almost every field of this signal is first given with a wrong type and then correctly. A
    // reader that refused a value on sight would throw here, so the type may be judged only once
    // the last value of a key is known.
    const SignalDefinition& replacedSignal = replaced->signalDefinitions.at(0).at(0);
    EXPECT_EQ(replacedSignal.name, "S");
    EXPECT_EQ(replacedSignal.startBit, 4);
    EXPECT_EQ(replacedSignal.length, 8);
    EXPECT_EQ(replacedSignal.byteOrder, SignalDefinition::ByteOrder::BigEndian);
    EXPECT_TRUE(replacedSignal.isSigned);
    EXPECT_EQ(replacedSignal.valueType, SignalDefinition::ValueType::Float);
    EXPECT_EQ(replacedSignal.factor, 0.5);
    // The last value of "offset" is null, which gives the default 0 and not the earlier text "1".
    EXPECT_EQ(replacedSignal.offset, 0.0);
    EXPECT_EQ(replacedSignal.minimum, -1.0);
    EXPECT_EQ(replacedSignal.maximum, 1.0);
    EXPECT_EQ(replacedSignal.unit, "V");
    EXPECT_EQ(replacedSignal.multiplexIndicator, "M");
    EXPECT_EQ(replacedSignal.valueDescriptions, (QList<QPair<QString, QString>>{{"0", "Zero"}}));
    ASSERT_TRUE(replaced->signalAttributes);
    // Each repeated key keeps the place where it first appeared, so "T" stays before "U" although
    // its last value comes later. "U" ends as null and is still listed.
    EXPECT_EQ(replaced->signalAttributes->keys(), QStringList({"S", "T", "U"}));
    EXPECT_EQ(replaced->signalAttributes->value("S").signalMin, 2.0);
    EXPECT_EQ(replaced->signalAttributes->value("T").signaFactor, 3.0);
    const auto hugeLayout = BusModelReader::fromStoredText(cases[13].text, false);
    // Start bit and length follow the same clamping rule as the identifiers: 1e300 becomes the
    // largest and -1e300 the smallest 64-bit value.
    EXPECT_EQ(hugeLayout->signalDefinitions.at(0).at(0).startBit, highest);
    EXPECT_EQ(hugeLayout->signalDefinitions.at(0).at(0).length, lowest);
}

TEST(StoredModelTextTest, RepeatedUnitsAndValueTablesAreReadOnceAndShared) {
    // Tables written alike, one differing in its last byte, one equal only once decoded and one
    // that carries on where another ends.
    const std::string text = database(
        R"("CanSignalLayout": [[
          {"name": "A", "startBit": 0, "length": 1, "byteOrder": "little_endian", "unit": "V",
           "values": {"0": "Off", "1": "On"}},
          {"name": "B", "startBit": 1, "length": 1, "byteOrder": "little_endian", "unit": "V",
           "values": {"0": "Off", "1": "On"}},
          {"name": "C", "startBit": 2, "length": 1, "byteOrder": "little_endian", "unit": "W",
           "values": {"0": "Off", "1": "Om"}},
          {"name": "D", "startBit": 3, "length": 1, "byteOrder": "little_endian",
           "unit": "\u0056", "values": {"0": "Off", "1": "O\u006e"}},
          {"name": "E", "startBit": 4, "length": 1, "byteOrder": "little_endian",
           "values": {"0": "Off", "1": "On", "2": "Err"}}]])");
    const auto model = BusModelReader::fromStoredText(text, false);
    const auto fromTree = BusModelReader::fromStoredObject(parseOrderedJson(text), false);
    ASSERT_TRUE(model && fromTree);
    expectSameModel(*model, *fromTree);

    // The contents are checked before the sharing, so that a table wrongly taken from another
    // signal shows up as wrong values. C catches a comparison that overlooks the last byte, E one
    // that stops where the shorter table ends.
    const QList<SignalDefinition>& signalList = model->signalDefinitions.at(0);
    ASSERT_EQ(signalList.size(), 5);
    using Table = QList<QPair<QString, QString>>;
    const Table onOff{{"0", "Off"}, {"1", "On"}};
    EXPECT_EQ(signalList[0].valueDescriptions, onOff);
    EXPECT_EQ(signalList[1].valueDescriptions, onOff);
    EXPECT_EQ(signalList[2].valueDescriptions, (Table{{"0", "Off"}, {"1", "Om"}}));
    EXPECT_EQ(signalList[3].valueDescriptions, onOff);
    EXPECT_EQ(signalList[4].valueDescriptions, (Table{{"0", "Off"}, {"1", "On"}, {"2", "Err"}}));
    EXPECT_TRUE(signalList[1].valueDescriptions.isSharedWith(signalList[0].valueDescriptions));
    EXPECT_TRUE(signalList[3].valueDescriptions.isSharedWith(signalList[0].valueDescriptions));
    EXPECT_EQ(signalList[2].unit, "W");
    EXPECT_EQ(signalList[3].unit, "V");
    EXPECT_TRUE(signalList[1].unit.isSharedWith(signalList[0].unit));
    EXPECT_TRUE(signalList[3].unit.isSharedWith(signalList[0].unit));
}

// The part after the first colon must be one whole decimal number, with surrounding blanks and a
// sign allowed; otherwise the width is 0. So "B: +5" gives 5 and "I : 007" gives 7, while "F :
// 0x10", "L : 5x" and "K : 4 : 2" give 0.
TEST(StoredModelTextTest, FieldWidthsAreTheDecimalAfterTheFirstColon) {
    const std::string text = database(R"("Data_Map": [["A  :   8", "B: +5", "C :  12  ", "D : -3",
        "E :\t7", "F : 0x10", "G : 99999999999999999999", "H :", "no colon", "I : 007",
        "J : 1234567890123456789", "K : 4 : 2", "L : 5x", "M : 999999999999999999"]],
        "Init_Data_Map": [["A", "B", "C", "D", "E", "F", "G", "H", "no colon", "I", "J", "K", "L",
        "M"]])");
    const auto model = BusModelReader::fromStoredText(text, false);
    ASSERT_TRUE(model);
    // The long numbers stand around the limit of qint64, whose largest value has 19 digits.
    // Eighteen digits always fit, the 19 digits of "J" still fit, and the 20 digits of "G" do not
    // and give 0.
    EXPECT_EQ(model->dictionaryMessageIdsBits().at(0),
              QList<qint64>(
                  {8, 5, 12, -3, 7, 0, 0, 0, 0, 7, 1234567890123456789, 0, 0, 999999999999999999}));
}

TEST(StoredModelTextTest, MembersKeptBesideTheListsAreTheMembersOfTheJsonTree) {
    // "Keep" repeats: as in a JSON tree it keeps its first place and takes its last value;
    // "Other" is not asked for, "Absent" is not in the text, "Key\\u0031" is written escaped.
    const std::string text = R"({"Keep": 1, "obj_id": [5], "obj_dlc": [8], "Other": {"a": 1},
        "Header_Map": ["M"], "Data_Map": [["S  :   8"]], "Init_Data_Map": [["S  :   0"]],
        "Key\u0031": [true, null, "x"], "node_sender": {}, "Keep": {"b": [2, "\u00e9"]}})";
    const std::array<std::string_view, 3> keep{"Keep", "Key1", "Absent"};
    Json kept;
    const StoredDatabaseLists lists = storedListsFromText(text, keep, kept);
    // The database lists are read in the same pass as the kept members, so an unrelated member
    // between them must not disturb either result.
    EXPECT_EQ(lists.ids, (QList<qint64>{5}));
    EXPECT_EQ(kept, Json::parse(R"({"Keep":{"b":[2,"\u00e9"]},"Key1":[true,null,"x"]})"));
    // Comparing the dumps as well ties the member order and the written form to what the tree
    // parser keeps for the same names.
    EXPECT_EQ(kept.dump(), parseOrderedJsonMembers(text, keep).dump());
}

TEST(StoredModelTextTest, AnEscapedKeyIsKeptWhenItsValueHoldsEscapesToo) {
    // The key and the texts of its value are decoded into the same buffer of the cursor, which
    // reading the value rewrites.
    const std::string text = R"({"obj_id": [5], "obj_dlc": [8], "Header_Map": ["M"],
        "Data_Map": [["S  :   8"]], "Init_Data_Map": [["S  :   0"]], "node_sender": {},
        "A kept member whose name is \u0061 long one": ["first\nline of a long enough text",
            "\u00e9t\u00e9"]})";
    const std::array<std::string_view, 1> keep{"A kept member whose name is a long one"};
    Json kept;
    storedListsFromText(text, keep, kept);
    EXPECT_EQ(kept, Json::parse(R"({"A kept member whose name is a long one":
        ["first\nline of a long enough text", "\u00e9t\u00e9"]})"));
}

// Every text here is valid JSON, so the refusal has to come from the shape check. The tree is
// parsed inside EXPECT_THROW, where a syntax error would be of another type and fail the test.
TEST(StoredModelTextTest, DatabasesOfTheWrongShapeAreRefusedByBothReaders) {
    // Several entries are the counterpart of an accepted edge case. "factor": true is refused here
    // because nothing replaces it, whereas row 12 above gives a valid factor later; "unit": null
    // is refused although a null factor is allowed. Two lengths for one identifier are refused as
    // well.
    const std::string texts[] = {
        "[1, 2]",
        R"({"obj_dlc": [8], "Header_Map": [], "Data_Map": [], "Init_Data_Map": [],
            "node_sender": {}})",
        database(R"("Header_Map": {"a": "b"})"),
        database(R"("node_sender": [])"),
        database(R"("obj_dlc": [8, 8])"),
        database(R"("obj_id": ["16"])"),
        database(R"("Header_Map": [5])"),
        database(R"("Data_Map": [["S", 5]])"),
        database(R"("node_sender": {"16": 5})"),
        database(R"("CanSignalAttr": {"S": {"signalMin": "1"}})"),
        database(R"("CanSignalLayout": [[{"startBit": 0, "length": 8, "byteOrder": "x"}]])"),
        database(R"("CanSignalLayout": [[{"name": "S", "startBit": 0, "length": 8,
                    "byteOrder": "x", "signed": 1}]])"),
        database(R"("CanSignalLayout": [[{"name": "S", "startBit": 0, "length": 8,
                    "byteOrder": "x", "unit": null}]])"),
        database(R"("CanSignalLayout": [5])"),
        // A boolean is no double; only the last value of a repeated key counts.
        database(R"("CanSignalAttr": {"S": {"signalMin": true}})"),
        database(R"("CanSignalAttr": {"S": {"signalMin": 1, "signalMin": false}})"),
        database(R"("CanSignalAttr": {"S": {}, "S": {"signalMax": "1"}})"),
        database(R"("CanSignalLayout": [[{"name": "S", "startBit": 0, "length": 8,
                    "byteOrder": "x", "factor": true}]])"),
        database(R"("CanSignalLayout": [[{"name": "S", "startBit": 0, "length": 8,
                    "byteOrder": "x", "name": 1}]])"),
        database(R"("CanSignalLayout": [[{"name": "S", "startBit": 0, "length": 8,
                    "byteOrder": "x", "values": {"1": "a", "1": 2}}]])"),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_THROW(BusModelReader::fromStoredText(text, false), ModelReadError);
        EXPECT_THROW(BusModelReader::fromStoredObject(parseOrderedJson(text), false),
                     ModelReadError);
    }
}

TEST(StoredModelTextTest, TextThatIsNotJsonIsRefusedWhereverItStands) {
    // Most of the faults sit in a member placed after a complete database, so a reader that
    // stopped once it had its lists, or skipped other members unchecked, would miss them. The
    // number 1e400 is refused as too large, although 1E-400 is accepted as 0. In the "open" entry
    // the closing brace becomes part of the unfinished string.
    const std::string texts[] = {
        "",
        "   ",
        "{",
        database(R"("CAN_CHANNEL": [1,])"),
        database(R"("CAN_CHANNEL": {"a": 1,})"),
        database(R"("CAN_CHANNEL": {"a" 1})"),
        database(R"("CAN_CHANNEL": 01)"),
        database(R"("CAN_CHANNEL": -)"),
        database(R"("CAN_CHANNEL": 1.)"),
        database(R"("CAN_CHANNEL": .5)"),
        database(R"("CAN_CHANNEL": 1e)"),
        database(R"("CAN_CHANNEL": 1e400)"),
        database(R"("CAN_CHANNEL": -1E+999)"),
        database(R"("CAN_CHANNEL": tru)"),
        database(R"("CAN_CHANNEL": nul)"),
        database(R"("CAN_CHANNEL": "\x")"),
        database(R"("CAN_CHANNEL": "\u12G4")"),
        database(R"("CAN_CHANNEL": "\ud800")"),
        database(R"("CAN_CHANNEL": "\ud800\u0041")"),
        database(R"("CAN_CHANNEL": "\udc00")"),
        database("\"CAN_CHANNEL\": \"tab\there\""),
        database("\"CAN_CHANNEL\": \"\xC0\x80\""),         // overlong
        database("\"CAN_CHANNEL\": \"\xED\xA0\x80\""),     // a surrogate in UTF-8
        database("\"CAN_CHANNEL\": \"\xF5\x80\x80\x80\""), // beyond U+10FFFF
        database("\"CAN_CHANNEL\": \"\xC3\""),             // cut short
        database(R"("CAN_CHANNEL": "open)"),
        database("") + " trailing",
        database("") + "}",
        // A syntax fault wins over a member of the wrong shape before it.
        R"({"obj_id": "wrong", "x": [1,]})",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // The two paths report the same fault with different exception types. In the last text the
        // wrong "obj_id" comes first, yet JsonSyntaxError is expected, so a shape error has to
        // wait until the rest of the text has been checked.
        EXPECT_THROW(BusModelReader::fromStoredText(text, false), JsonSyntaxError);
        EXPECT_THROW(parseOrderedJson(text), nlohmann::json::parse_error);
    }
}

} // namespace
} // namespace velmar
