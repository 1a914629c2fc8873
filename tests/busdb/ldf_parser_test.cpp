/*
 * Tests the LDF parser one method at a time, on text passed through prepareLdfLines or on lines
 * built by hand, and checks the lists the parser keeps. Results gather in the parser object:
 * frames, descriptors, identifiers, NAD entries and pending preferences stay there for later
 * steps. Order therefore matters: the node map and the signals come before the frames, and the
 * versions are read together with the bus speed before they can be asked for. The expected values
 * cover odd input as well as regular input, such as names that are prefixes of other names,
 * missing lengths and indented closing braces.
 */
#include "busdb/ldf_parse_error.h"
#include "busdb/ldf_text.h"
#include "busdb/lin_keys.h"
#include "ldf_test_support.h"
#include "support/temporary_settings.h"

#include <gtest/gtest.h>

namespace velmar {
namespace {

using test::hexBytes;

// Unwraps the lines alone; prepareLdfLines returns them as a member of its result.
QStringList linesOf(const QString& text) {
    return prepareLdfLines(text).lines;
}

class LdfParserTest : public ::testing::Test {
protected:
    test::TemporarySettings settings;
    // New for each test, which matters because results of earlier calls stay in the parser.
    LdfParserClass parser;
};

TEST_F(LdfParserTest, TextRulesReadFieldsAsTheFilesWriteThem) {
    EXPECT_EQ(ldf::stripped(QStringLiteral(" a b;\t{c")), QStringLiteral("abc"));
    EXPECT_EQ(ldf::integerText(QStringLiteral(" 0x3C ")), 60);
    EXPECT_EQ(ldf::integerText(QStringLiteral("-12")), -12);
    // Without 0x, 3C is no decimal number and gives nothing, whereas hexText below takes its
    // digits without a prefix.
    EXPECT_EQ(ldf::integerText(QStringLiteral("3C")), std::nullopt);
    EXPECT_EQ(ldf::integerText(QStringLiteral("")), std::nullopt);
    // Twenty nines exceed 64 bits; the result is empty rather than a wrapped number.
    EXPECT_EQ(ldf::integerText(QStringLiteral("99999999999999999999")), std::nullopt);
    EXPECT_EQ(ldf::hexText(QStringLiteral("1E")), 0x1E);
    EXPECT_EQ(ldf::realText(QStringLiteral(" 19.2 ")), 19.2);
    EXPECT_EQ(ldf::realText(QStringLiteral("1e400x")), std::nullopt);
    // A whole number keeps one decimal place. Very large and very small values get an exponent
    // without padding zeros, as in 1e-7.
    EXPECT_EQ(ldf::doubleText(-40), QStringLiteral("-40.0"));
    EXPECT_EQ(ldf::doubleText(253.5), QStringLiteral("253.5"));
    EXPECT_EQ(ldf::doubleText(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(ldf::doubleText(1e21), QStringLiteral("1e+21"));
    EXPECT_EQ(ldf::doubleText(1e-7), QStringLiteral("1e-7"));
    EXPECT_TRUE(ldf::containsWholeName(QStringLiteral("F1 delay 10 ms;"), QStringLiteral("F1")));
    EXPECT_FALSE(ldf::containsWholeName(QStringLiteral("F10 delay 10 ms;"), QStringLiteral("F1")));
}

TEST_F(LdfParserTest, BusSpeedFromItsUnit) {
    using Case = std::pair<const char*, std::optional<qint64>>;
    // 10.417 has no exact binary form, yet the result has to be exactly 10417. A value without a
    // unit gives no speed, while a file without the LIN_speed line is an error.
    for (const auto& [value, expected] : {Case{"19.2 kbps", 19200}, Case{"10.417 kbps", 10417},
                                          Case{"19200 bps", 19200}, Case{"19.2", std::nullopt}}) {
        const QStringList lines{QStringLiteral("LIN_speed = %1;").arg(QLatin1String(value))};
        EXPECT_EQ(parser.getBusSpeed(lines), expected) << value;
    }
    EXPECT_THROW(parser.getBusSpeed(QStringList{QStringLiteral("LIN_protocol_version = 2.1;")}),
                 LdfParseError);
}

TEST_F(LdfParserTest, VersionFlagIsZeroOnlyFor21) {
    for (const auto& [version, flag] :
         {std::pair{"\"2.1\"", 0}, std::pair{"2.1", 0}, std::pair{"\"2.2\"", 1},
          std::pair{"\"2.0\"", 1}, std::pair{"\"1.3\"", 1}, std::pair{"\"J2602_1_1.0\"", 0}}) {
        // Reading the speed also stores both versions, which is why getBusSpeed comes before
        // getLinVersion. One parser serves all rounds, so each call has to replace the versions of
        // the one before.
        parser.getBusSpeed(
            QStringList{QStringLiteral("LIN_protocol_version = %1;").arg(QLatin1String(version)),
                        QStringLiteral("LIN_language_version = \"2.2\";"),
                        QStringLiteral("LIN_speed = 19.2 kbps;")});
        // The second flag belongs to the language version, which stays at 2.2 and so gives 1 in
        // each round.
        EXPECT_EQ(parser.getLinVersion(), (QList<qint64>{flag, 1})) << version;
    }
}

TEST_F(LdfParserTest, NodesMasterFirstThenSlaves) {
    const QString master = QStringLiteral("Nodes {\n  Master: CEM, 5 ms, 0.1 ms;\n");
    EXPECT_EQ(parser.getLinNodes(linesOf(master + "  Slaves: LSM, RSM;\n}\n")),
              QStringList({"CEM", "LSM", "RSM"}));
    // A slave list may run over several lines; the semicolon ends it.
    EXPECT_EQ(parser.getLinNodes(linesOf(master + "  Slaves: LSM,\n  RSM;\n}\n")),
              QStringList({"CEM", "LSM", "RSM"}));
    // The empty entry after the last comma is dropped.
    EXPECT_EQ(parser.getLinNodes(linesOf(master + "  Slaves: LSM, RSM,;\n}\n")),
              QStringList({"CEM", "LSM", "RSM"}));
    // The master may stand on the line after its keyword, and its timing field is not taken for a
    // name.
    EXPECT_EQ(parser.getLinNodes(linesOf("Nodes {\n  Master:\n  CEM, 5 ms;\n  Slaves: LSM;\n}")),
              QStringList({"CEM", "LSM"}));
    // Nodes has to begin in the first column: with a blank before it the section is not recognised
    // and the list is empty, without an error.
    EXPECT_EQ(parser.getLinNodes(linesOf(" Nodes {\n  Master: CEM;\n  Slaves: LSM;\n}")),
              QStringList());
    // No semicolon closes the slave list, so its end cannot be told. That is an error, not a
    // shorter list.
    EXPECT_THROW(parser.getLinNodes(linesOf(master + "  Slaves: LSM, RSM\n")), LdfParseError);
}

// The signals cover plain and array initial values, a missing subscriber and scales of 1, 0.5 and
// -0.2. StateEnc gives the value 1 twice, and the name TempEncLong begins with that of TempEnc.
const QString signalsLdf = QStringLiteral(R"(Signals {
    S8: 8, 0x7F, CEM, LSM;
    Arr: 16, {0x12, 0x34}, CEM, LSM;
    Arr10: 16, {10, 0}, CEM, LSM;
    Lonely: 4, 3, CEM;
    Temp: 8, 0, CEM, LSM;
    Volt: 8, 0, CEM, LSM;
    Four: 8, 0, CEM, LSM;
    Phys: 8, 0, CEM, LSM;
}
Signal_encoding_types {
    StateEnc {
        logical_value, 1, "Not used";
        logical_value, 1, "Used";
        logical_value, 2, "x";
    }
    TempEnc {
        physical_value, 0, 250, 1, -40, "?C";
        logical_value, 255, "error";
    }
    VoltEnc {
        physical_value, 0, 250, 0.5, -20, "V";
    }
    FourEnc {
        physical_value, 4, 250, -0.2, 60, "km";
    }
    TempEncLong {
        logical_value, 9, "wrong";
    }
}
Signal_representation {
    StateEnc: S8;
    TempEnc: Temp;
    VoltEnc: Volt, Phys;
    FourEnc: Four;
}
)");

TEST_F(LdfParserTest, SignalsWithSizesInitialValuesAndSubscribers) {
    parser.signalParser(linesOf(signalsLdf));
    const auto& signalList = parser.signalsList();
    ASSERT_EQ(signalList.size(), 8);
    EXPECT_EQ(signalList[0].signalName, QStringLiteral("S8"));
    EXPECT_EQ(signalList[0].size, 8);
    EXPECT_EQ(signalList[0].signalInitValue, 127);
    // The blank after the comma stays in the subscriber's name.
    EXPECT_EQ(signalList[0].signalSubsriber, QStringLiteral(" LSM"));
    // The first array element is the lowest byte: 0x12 + 0x34 * 256 = 0x3412.
    EXPECT_EQ(signalList[1].signalInitValue, 0x3412);
    // Array elements are read as hexadecimal even without 0x, so {10, 0} is 0x10, or 16, and not
    // 10.
    EXPECT_EQ(signalList[2].signalInitValue, 0x10);
    EXPECT_EQ(signalList[3].signalSubsriber, QStringLiteral("noSubsriber"));
}

TEST_F(LdfParserTest, EncodingsGiveLogicalAndPhysicalValues) {
    parser.signalParser(linesOf(signalsLdf));
    const auto& s = parser.signalsList();
    // A later line with the same value replaces the label; labels keep quotes, lose blanks.
    EXPECT_EQ(s[0].dictLogic.logicalValue.entries(),
              (QList<std::pair<QString, QString>>{{"1", "\"Used\""}, {"2", "\"x\""}}));
    // StateEnc has logical values alone, so the optional physical map stays empty.
    EXPECT_FALSE(s[0].dictLogic.physicalValue);

    const LdfTextMap& temp = *s[4].dictLogic.physicalValue;
    // Scaling keeps the blank after the comma, Offset does not.
    EXPECT_EQ(temp.value("Scaling"), QStringLiteral(" 1"));
    EXPECT_EQ(temp.value("Offset"), QStringLiteral("-40"));
    EXPECT_EQ(temp.value("Unit"), QStringLiteral("\"?C\""));
    // The physical range is the raw range through scale and offset, whatever the unit.
    EXPECT_EQ(temp.value("MinRange"), QStringLiteral("-40.0"));
    // The raw maximum is 250, and 250 * 1 - 40 = 210.
    EXPECT_EQ(temp.value("MaxRange"), QStringLiteral("210.0"));
    // VoltEnc gives 250 * 0.5 - 20 = 105.
    EXPECT_EQ(s[5].dictLogic.physicalValue->value("MaxRange"), QStringLiteral("105.0"));
    EXPECT_TRUE(s[5].dictLogic.logicalValue.isEmpty());
    EXPECT_EQ(s[5].dictLogic.physicalValue->value("MinRange"), QStringLiteral("-20.0"));
    // A negative scale turns the range round.
    EXPECT_EQ(s[6].dictLogic.physicalValue->value("MinRange"), QStringLiteral("10.0"));
    // Raw 4 gives 4 * -0.2 + 60 = 59.2 and raw 250 gives 10, so the upper raw limit becomes the
    // lower physical one.
    EXPECT_EQ(s[6].dictLogic.physicalValue->value("MaxRange"), QStringLiteral("59.2"));
    // A signal no representation names has no encoding, not the first one of the file.
    EXPECT_EQ(s[1].encodingName, QStringLiteral(" {"));
    EXPECT_TRUE(s[1].dictLogic.logicalValue.isEmpty());
    EXPECT_FALSE(s[1].dictLogic.physicalValue);
    // "TempEnc" binds to its own block, not to "TempEncLong".
    EXPECT_EQ(s[4].dictLogic.logicalValue.value("255"), QStringLiteral("\"error\""));
}

// F1 lists its signals out of order, F2 leaves gaps on both sides of its signal, the publisher of
// F3 is no node, and F4 has no signals. In the schedule F10 stands before F1, whose name it
// contains. The identifiers are written with 0x, in decimal and as bare hexadecimal digits.
const QString framesLdf = QStringLiteral(R"(Nodes {
    Master: CEM, 5 ms;
    Slaves: LSM, RSM;
}
Signals {
    A: 8, 0x12, CEM, LSM;
    B: 4, 0xF, CEM, LSM;
    C: 2, 0, CEM, LSM;
    D: 64, 0, LSM, CEM;
}
Frames {
    F1: 0x10, CEM, 2 {
        B, 12;
        A, 0;
    }
    F2: 17, LSM, 2 {
        C, 8;
    }
    F3: 3C, XYZ, 8 {
        D, 0;
    }
    F4: 0x13, CEM, 1 {
    }
}
Node_attributes {
    LSM {
        configured_NAD = 0x02;
    }
}
Diagnostic_frames {
    MasterReq: 0x3C {
        MasterReqB0, 0;
        MasterReqB2, 16;
    }
    SlaveResp: 0x3d {
        SlaveRespB0, 0;
    }
}
Schedule_tables {
    T {
        F10 delay 20 ms;
        F1 delay 10 ms;
    }
}
)");

TEST_F(LdfParserTest, FramesLayOutSignalsWithReservedGaps) {
    const QStringList lines = linesOf(framesLdf);
    // LSM is the node that is not simulated. XYZ, the publisher of F3, is left out of the map.
    parser.setNodeMap({{"CEM", true}, {"LSM", false}, {"RSM", true}});
    // The signals come first because the frame layout takes sizes and initial values from them.
    parser.signalParser(lines);
    parser.framesParser(lines);
    const auto& frames = parser.frames();
    ASSERT_EQ(frames.size(), 4);

    const LinFramesElements& f1 = frames[0];
    EXPECT_EQ(f1.frameId, 0x10);
    // Entries are ordered by offset, not as written. The gap from bit 8 to bit 12 becomes
    // reserved_bits0, and its entry here holds the width 4, not the start bit 8.
    EXPECT_EQ(f1.signalOffsets->entries(),
              (QList<std::pair<QString, qint64>>{{"A", 0}, {"reserved_bits0", 4}, {"B", 12}}));
    EXPECT_EQ(f1.signalSizes->entries(),
              (QList<std::pair<QString, qint64>>{{"A", 8}, {"reserved_bits0", 4}, {"B", 4}}));
    EXPECT_EQ(f1.signalInitValues, (QList<qint64>{0x12, 0, 0xF}));
    // A starts at bit 0 and B at bit 12: 0x12 + 0xF * 4096 = 0xF012. The bytes are kept low byte
    // first.
    EXPECT_EQ(f1.totalInit, 0xF012);
    EXPECT_EQ(f1.initBytes, hexBytes("12 F0"));
    EXPECT_EQ(f1.direction, 0);
    EXPECT_EQ(f1.subscriber, QStringLiteral("LSM"));
    // The frame's own schedule entry, not the one of F10 before it.
    EXPECT_EQ(f1.cycleTime, 10);

    // C ends at bit 10 of 2 bytes: 8 reserved bits before, 6 after.
    EXPECT_EQ(frames[1].signalSizes->entries(),
              (QList<std::pair<QString, qint64>>{
                  {"reserved_bits0", 8}, {"C", 2}, {"reserved_bits1", 6}}));
    EXPECT_EQ(frames[1].direction, 1);
    // LSM publishes F2 and is not simulated, which gives the response 16.
    EXPECT_EQ(parser.frameDescriptors()[1].frm_response, 16);
    // F1 before it takes 2 data bytes and 1 flag byte, and these sums are the two offsets of F2.
    EXPECT_EQ(parser.frameDescriptors()[1].dataOffset, 2);
    EXPECT_EQ(parser.frameDescriptors()[1].flag_offset, 1);

    // 64-bit signal: eight 8-bit parts; publisher unknown to the map: direction 1, response 1.
    EXPECT_EQ(frames[2].frameId, 0x3C);
    // The first part keeps the signal's name, and the last of the eight is D7.
    EXPECT_EQ(frames[2].signalSizes->entries().front(), (std::pair<QString, qint64>{"D", 8}));
    EXPECT_EQ(frames[2].signalSizes->entries().back(), (std::pair<QString, qint64>{"D7", 8}));
    EXPECT_EQ(frames[2].signalSizes->size(), 8);
    EXPECT_EQ(frames[2].direction, 1);
    EXPECT_EQ(parser.frameDescriptors()[2].frm_response, 1);

    // No signal lines: no flag byte, reserved entries up to the length.
    EXPECT_EQ(parser.frameDescriptors()[3].flagBytes, 0);
    EXPECT_EQ(frames[3].signalSizes->entries(),
              (QList<std::pair<QString, qint64>>{{"reserved_bits0", 8}}));
    // A 0 precedes the identifiers, which stand in file order. 17 was read as decimal, while 3C,
    // which is no decimal number, was read as hexadecimal.
    EXPECT_EQ(parser.frameIds(), (QList<qint64>{0, 0x10, 17, 0x3C, 0x13}));
}

TEST_F(LdfParserTest, DiagnosticFramesAddressTheDiagnosticSlave) {
    const QStringList lines = linesOf(framesLdf);
    // Runs without a node map, signalParser or framesParser, so the list holds the two diagnostic
    // frames alone.
    parser.framesDiagParser(QStringLiteral("LSM"), QStringLiteral("CEM"), lines);
    const auto& frames = parser.frames();
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0].publisher, QStringLiteral("CEM"));
    EXPECT_EQ(frames[0].subscriber, QStringLiteral("LSM"));
    // The NAD is kept as hexadecimal text without 0x; the preference checked at the end carries it
    // as the number 2.
    EXPECT_EQ(frames[0].configNAD, QStringLiteral("02"));
    EXPECT_EQ(frames[0].direction, 0);
    // MasterReqB0 ends at bit 8 and MasterReqB2 starts at bit 16, hence one reserved byte between
    // them. The 40 bits left up to 64 are filled with five entries of 8 bits, not with a single
    // one.
    EXPECT_EQ(frames[0].signalSizes->entries(),
              (QList<std::pair<QString, qint64>>{{"MasterReqB0", 8},
                                                 {"reserved_bits0", 8},
                                                 {"MasterReqB2", 8},
                                                 {"reserved_bits1", 8},
                                                 {"reserved_bits2", 8},
                                                 {"reserved_bits3", 8},
                                                 {"reserved_bits4", 8},
                                                 {"reserved_bits5", 8}}));
    EXPECT_EQ(frames[1].frameId, 0x3D);
    EXPECT_EQ(frames[1].direction, 1);
    EXPECT_EQ(parser.frameDescriptors()[0].frm_type, 17);
    EXPECT_EQ(parser.frameDescriptors()[0].frm_response, 1);
    EXPECT_EQ(parser.frameDescriptors()[1].frm_response, 16);
    // The value waits in the parser's list of pending preferences, as a number and not as text.
    EXPECT_EQ(parser.pendingPreferences().front(),
              (std::pair<QString, QVariant>{LIN_NAD, qint64(2)}));
}

TEST_F(LdfParserTest, FramesWithoutALengthTakeItFromTheIdentifierOrTheSignals) {
    const QStringList lines = linesOf(QStringLiteral(R"(Signals {
    S8: 8, 0, CEM, LSM;
    S2: 2, 0, CEM, LSM;
}
Frames {
    Low: 0x10, CEM {
        S8, 0;
    }
    Middle: 0x25, CEM {
        S2, 0;
    }
    High: 0x30, CEM {
    }
    Wide: 0x05, CEM {
        S8, 32;
    }
    Above: 0x40, CEM {
        S2, 9;
    }
}
)"));
    parser.setNodeMap({{"CEM", true}, {"LSM", true}});
    parser.signalParser(lines);
    parser.framesParser(lines);
    // 0x00-0x1F: 2 bytes, 0x20-0x2F: 4, 0x30-0x3F: 8; signals reaching bit 40 need 5 bytes; above
    // 0x3F only the signals count (bit 11: 2 bytes).
    QList<qint64> lengths;
    for (const auto& frame : parser.frames()) {
        // A frame left without a length would show up as -1, which the expected list does not
        // contain.
        lengths.append(frame.length.value_or(-1));
        // The initial data must fill the frame exactly, also where the length was derived.
        EXPECT_EQ(frame.initBytes->size(), frame.length) << frame.name.toStdString();
    }
    EXPECT_EQ(lengths, (QList<qint64>{2, 4, 8, 5, 2}));
    EXPECT_EQ(parser.frames()[0].signalSizes->entries(),
              (QList<std::pair<QString, qint64>>{{"S8", 8}, {"reserved_bits0", 8}}));
    // The offset adds up the derived lengths of the frames before it, so one wrong length would
    // move each later frame's data.
    EXPECT_EQ(parser.frameDescriptors()[4].dataOffset, 2 + 4 + 8 + 5);
}

TEST_F(LdfParserTest, ProtectedIdentifiers) {
    // By the LIN rule bit 6 is the parity of identifier bits 0, 1, 2 and 4, and bit 7 is the
    // inverted parity of bits 1, 3, 4 and 5. In 0x10 just bit 4 is set, so bit 6 becomes 1 and bit
    // 7 becomes 0: 0x50. For 0x00 the inverted parity alone is 1, which gives 0x80. 0xFF, the
    // closing mark of the identifier list, stays as it is.
    for (const auto& [id, pid] :
         {std::pair{0x3C, 0x3C}, std::pair{0x3D, 0x7D}, std::pair{0x00, 0x80},
          std::pair{0x10, 0x50}, std::pair{0xFF, 0xFF}}) {
        EXPECT_EQ(quint8(LdfParserClass::calcIdentParity(QByteArray(1, char(id)))[0]), pid) << id;
    }
}

// Slave10 stands before Slave1, whose name is a prefix of its own, so a search for the shorter
// name could stop at the wrong block. Slave2 has no configured_NAD.
const QString nodesLdf = QStringLiteral(R"(LIN_protocol_version = "2.0";
Nodes {
    Master: CEM, 5 ms;
    Slaves: Slave10, Slave1, Slave2, Slave3;
}
Node_attributes {
    Slave1 {
        configured_NAD = 0x02;
        initial_NAD = 0x01;
        product_id = 0x1E, 0x0003, 0;
        configurable_frames {
            F1 = 0x1001;
            F2 = 0x1002;
        }
    }
    Slave10 {
        configured_NAD = 0x0A;
        configurable_frames {
            F1 = 0x1001;
        }
    }
    Slave2 {
        initial_NAD = 0x05;
    }
    Slave3 {
        configured_NAD = 0x07;
      }
}
)");

TEST_F(LdfParserTest, NodeAttributesAndNadList) {
    const QStringList lines = linesOf(nodesLdf);
    EXPECT_EQ(parser.getNAD("Slave1", lines), QStringLiteral("02"));
    // The order is configured NAD, initial NAD, supplier id and function id, as hexadecimal digits
    // without 0x. Slave10 has no initial_NAD and no product_id, so its whole result is missing,
    // not just those parts.
    EXPECT_EQ(parser.getNADdata("Slave1", lines), QStringList({"02", "01", "1E", "0003"}));
    EXPECT_EQ(parser.getNADdata("Slave10", lines), std::nullopt);
    // In this notation each configurable frame has a message identifier after the equals sign, and
    // those values are returned instead of the frame names.
    EXPECT_EQ(parser.configurable_frames2_0("Slave1", lines), QStringList({"1001", "1002"}));
    EXPECT_EQ(parser.configurable_frames("Slave10", lines).size(), 1);

    // Slave1 selects its own entry, not Slave10's which comes first.
    parser.getallnad(lines, QStringLiteral("Slave1"));
    // Slave2 shows 07 although it has no configured_NAD: its closing brace is indented and does
    // not end the block, so the value of Slave3 is found.
    EXPECT_EQ(parser.nadEntries(),
              QStringList({"Slave10: 0A", "Slave1: 02", "Slave2: 07", "Slave3: 07"}));
    // The selection is an index into these entries, counted from 0.
    EXPECT_EQ(parser.pendingPreferences().back(),
              (std::pair<QString, QVariant>{NAD_SELECTED, qint64(1)}));

    // LIN 2.0: the message identifiers of the configurable frames, each once.
    parser.getIdu16(lines);
    // Slave1 and Slave10 both give F1 the identifier 0x1001, which is kept once between the
    // leading 0 and the closing 0xFFFF.
    EXPECT_EQ(parser.ids16(), (QList<qint64>{0, 0x1001, 0x1002, 0xFFFF}));
    // No frame has been parsed, so just the leading 0 and the closing mark are in this list.
    EXPECT_EQ(parser.frameIds(), (QList<qint64>{0, 255}));
}

TEST_F(LdfParserTest, NodeBlockEndsOnlyAtABraceInTheFirstColumn) {
    // %1 takes the blanks before the closing brace of Slave2, so one text serves both layouts.
    const QString attributes = QStringLiteral(R"(Node_attributes {
    Slave2 {
        initial_NAD = 0x05;
%1}
    Slave3 {
        configured_NAD = 0x07;
    }
}
)");
    // An indented closing brace lets the block run on into the next node's attributes.
    EXPECT_EQ(parser.getNAD("Slave2", linesOf(attributes.arg("    "))), QStringLiteral("07"));
    // A second parser, so that nothing the first one found can show up in these results.
    LdfParserClass other;
    // The brace in the first column ends the block before Slave3 begins. No configured NAD is
    // found and the result is empty, the same as for Slave4, which the text does not have.
    EXPECT_EQ(other.getNAD("Slave2", linesOf(attributes.arg(""))), QString());
    EXPECT_EQ(other.getNAD("Slave4", linesOf(attributes.arg(""))), QString());
}

TEST_F(LdfParserTest, AFileWithoutDiagnosticFramesHasMasterReqAndSlaveResp) {
    // This text has no diagnostic section, but it gives Slave1 the configured_NAD that is expected
    // as 02 below.
    parser.framesDiagParser(QStringLiteral("Slave1"), QStringLiteral("CEM"), linesOf(nodesLdf));
    const auto& frames = parser.frames();
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0].name, QStringLiteral("MasterReq"));
    EXPECT_EQ(frames[0].frameId, 0x3C);
    EXPECT_EQ(frames[0].publisher, QStringLiteral("CEM"));
    EXPECT_EQ(frames[0].subscriber, QStringLiteral("Slave1"));
    EXPECT_EQ(frames[0].configNAD, QStringLiteral("02"));
    EXPECT_EQ(frames[0].direction, 0);
    // Eight signals of one byte each: number k starts at bit 8 * k, so MasterReqB7 starts at bit
    // 56.
    QList<std::pair<QString, qint64>> offsets;
    for (int k = 0; k < 8; ++k)
        offsets.append({QStringLiteral("MasterReqB%1").arg(k), 8 * k});
    EXPECT_EQ(frames[0].signalOffsets->entries(), offsets);
    EXPECT_EQ(frames[1].name, QStringLiteral("SlaveResp"));
    EXPECT_EQ(frames[1].frameId, 0x3D);
    EXPECT_EQ(frames[1].publisher, QStringLiteral("Slave1"));
    EXPECT_EQ(frames[1].direction, 1);
    EXPECT_EQ(frames[1].signalSizes->entries().back(),
              (std::pair<QString, qint64>{"SlaveRespB7", 8}));
    EXPECT_EQ(parser.frameDescriptors()[0].frm_type, 17);
    EXPECT_EQ(parser.frameDescriptors()[0].frm_response, 1);
    EXPECT_EQ(parser.frameDescriptors()[1].frm_response, 16);
    // There is no closing 255 yet, because getIdu16 has not run on this parser.
    EXPECT_EQ(parser.frameIds(), (QList<qint64>{0, 0x3C, 0x3D}));
}

} // namespace
} // namespace velmar
