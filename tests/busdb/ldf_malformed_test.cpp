/*
 * Damages one place of a valid description file per case and expects the import to stop with a
 * parse error that gives the reason and, where there is one, the line. The cases are a table of
 * text replacements; the parameterised test applies one, imports the result and compares the
 * message with the case. The fixture first fills the settings with an older LIN database and the
 * CAN variant, so that a change made before the error would show. A separate test imports the
 * untouched text, which proves that a case fails for its own damage and not because of the base
 * file.
 */
#include "busdb/busdb_keys.h"
#include "busdb/ldf_parse_error.h"
#include "busdb/ldf_stored_database_writer.h"
#include "busdb/lin_keys.h"
#include "ldf_test_support.h"
#include "support/temporary_settings.h"

#include <QDir>

#include <gtest/gtest.h>

namespace velmar {
namespace {

// The cases look for their text here literally, blanks and line breaks included, and replace the
// first place where it occurs. An edit to this text can therefore break a case or move its damage
// to another line.
const QString validLdf = QStringLiteral(R"(LIN_description_file;
LIN_protocol_version = "2.1";
LIN_language_version = "2.1";
LIN_speed = 19.2 kbps;
Nodes {
    Master: CEM, 5 ms, 0.1 ms;
    Slaves: Slave1;
}
Signals {
    A: 8, 0, CEM, Slave1;
    B: 8, 0, Slave1, CEM;
}
Frames {
    F1: 0x10, CEM, 2 {
        A, 0;
    }
    F2: 0x11, Slave1, 4 {
        B, 0;
    }
}
Sporadic_frames {
    SF1: F1, F2;
}
Event_triggered_frames {
    ETF1: Coll, 0x3A, F1, F2;
}
Diagnostic_frames {
    MasterReq: 0x3C {
        MasterReqB0, 0;
    }
    SlaveResp: 0x3D {
        SlaveRespB0, 0;
    }
}
Node_attributes {
    Slave1 {
        configured_NAD = 0x02;
        initial_NAD = 0x01;
        product_id = 0x1E, 0x0003, 0;
        configurable_frames {
            F1;
            F2;
        }
    }
}
Schedule_tables {
    Config {
        AssignNAD { Slave1 } delay 10 ms;
        DataDump { Slave1, 1, 2, 3, 4, 5 } delay 10 ms;
        FreeFormat { 1, 2, 3, 4, 5, 6, 7, 8 } delay 10 ms;
        AssignFrameIdRange { Slave1, 0, 0x10, 0x11, 0x12, 0x13 } delay 10 ms;
        AssignFrameIdRange { Slave1, 0 } delay 10 ms;
        ConditionalChangeNAD { 0x7F, 0x01, 0x03, 0x01, 0xFF, 0x01 } delay 10 ms;
        SaveConfiguration { Slave1 } delay 10 ms;
    }
    Normal {
        F1 delay 10 ms;
        SlaveResp delay 10 ms;
    }
}
Signal_encoding_types {
    Enc {
        logical_value, 0, "off";
        physical_value, 1, 254, 1, 0, "V";
    }
}
Signal_representation {
    Enc: A;
}
)");

// Thirty-three 8-byte frames: the initial data of the last begin at byte 256.
QString manyFrames() {
    // The identifiers run from 0x12 to 0x32, clear of those that F1, F2, the event-triggered frame
    // and the diagnostic frames use. The case puts these frames in front of F1, so G32 starts at
    // 32 * 8 = 256, one past what an 8-bit offset can hold.
    QString frames;
    for (int i = 0; i < 33; ++i)
        frames += QStringLiteral("    G%1: %2, CEM, 8 {\n    }\n").arg(i).arg(i + 0x12);
    return frames;
}

// One replacement and the error it must cause. The line is given by its text rather than by a
// number, so the base file can grow without renumbering the cases.
struct MalformedCase {
    // Becomes part of the test's name, so it must be unique and free of blanks and punctuation.
    const char* name;
    QString find;        // text of the valid file to replace
    QString replacement; // the malformed text
    // Searched for in the damaged text, where the first line that contains it counts, so it must
    // be specific enough not to match an earlier line.
    QString badLine;     // a text of the line the error must name (empty: no line)
    QString reason;      // words of the reason
};

// googletest finds this overload through the namespace of the argument and prints the case's name;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.name;
}

QList<MalformedCase> malformedCases() {
    // Many rows sit just past a limit: nine FreeFormat bytes for eight, 256 for a byte, 0x1001E
    // for 16 bits, a delay of 5000000000 where 32 bits end at 4294967295. B at offset 57 would end
    // at 57 + 8 = 65, one bit beyond the frame. The size 9223372036854775800 still fits a signed
    // 64-bit integer but lies 8 below 2^63, so adding an offset of 8 or more would overflow. The
    // rows that delete LIN_speed or LIN_protocol_version have no line to name and leave badLine
    // empty.
    return {
        {"FreeFormatMoreThanEightBytes", "FreeFormat { 1, 2, 3, 4, 5, 6, 7, 8 }",
         "FreeFormat { 1, 2, 3, 4, 5, 6, 7, 8, 9 }", "FreeFormat {", "at most eight"},
        {"FreeFormatByteOverflow", "FreeFormat { 1, 2,", "FreeFormat { 0x100, 2,", "FreeFormat {",
         "8-bit"},
        {"DataDumpMoreThanFiveValues", "DataDump { Slave1, 1, 2, 3, 4, 5 }",
         "DataDump { Slave1, 1, 2, 3, 4, 5, 6 }", "DataDump {", "at most five"},
        {"DataDumpValueOverflow", "DataDump { Slave1, 1,", "DataDump { Slave1, 256,", "DataDump {",
         "8-bit"},
        {"SporadicFrameWithEightFrames", "SF1: F1, F2;", "SF1: F1, F2, F1, F2, F1, F2, F1, F2;",
         "SF1:", "at most 7"},
        // Of the requests, those with bytes of their own need the frame; AssignNAD before it
        // does not.
        {"DataDumpWithoutMasterReq", "    MasterReq: 0x3C {", "    NotMasterReq: 0x3C {",
         "DataDump {", "MasterReq"},
        {"AssignNadWithoutInitialNad", "        initial_NAD = 0x01;\n", "", "AssignNAD {",
         "initial_NAD"},
        {"NadOverflow", "configured_NAD = 0x02;", "configured_NAD = 0x102;", "configured_NAD",
         "8-bit"},
        {"SupplierIdOverflow", "product_id = 0x1E,", "product_id = 0x1001E,", "product_id",
         "16-bit"},
        {"AssignFrameIdRangeMoreThanFourIds", "0x10, 0x11, 0x12, 0x13 }",
         "0x10, 0x11, 0x12, 0x13, 0x14 }", "AssignFrameIdRange", "at most four"},
        {"AssignFrameIdRangeIdOverflow", "0x10, 0x11, 0x12, 0x13 }", "0x10, 0x11, 0x12, 0x113 }",
         "AssignFrameIdRange", "8-bit"},
        {"AssignFrameIdRangeStartOverflow", "{ Slave1, 0, 0x10, 0x11, 0x12, 0x13 }",
         "{ Slave1, 256 }", "AssignFrameIdRange", "8-bit"},
        {"ConfigurableFrameNamesNoFrame", "            F2;\n", "            F9;\n",
         "            F9;", "names no frame"},
        {"ConditionalChangeNadWithoutArguments",
         "ConditionalChangeNAD { 0x7F, 0x01, 0x03, 0x01, 0xFF, 0x01 }",
         "ConditionalChangeNAD { 0x7F }", "ConditionalChangeNAD", "arguments"},
        {"CommandWithoutBraces", "SaveConfiguration { Slave1 }", "SaveConfiguration Slave1",
         "SaveConfiguration", "braces"},
        {"CommandArgumentsNotClosed", "SaveConfiguration { Slave1 }", "SaveConfiguration { Slave1",
         "SaveConfiguration", "not closed"},
        {"DelayNotANumber", "F1 delay 10 ms;", "F1 delay ten ms;", "F1 delay ten", "delay"},
        {"DelayOverflow", "F1 delay 10 ms;", "F1 delay 5000000000 ms;", "F1 delay 5", "32-bit"},
        {"FrameIdentifierOverflow", "F2: 0x11,", "F2: 0x111,", "F2: 0x111", "8-bit"},
        {"FrameLengthOverflow", "F2: 0x11, Slave1, 4", "F2: 0x11, Slave1, 300", "F2: 0x11",
         "8-bit"},
        {"FrameWithoutDataBytes", "F2: 0x11, Slave1, 4", "F2: 0x11, Slave1, 0", "F2: 0x11",
         "no data bytes"},
        {"InitialDataBeyondByte255", "Frames {\n", "Frames {\n" + manyFrames(), "G32:", "8-bit"},
        {"FrameHeaderWithoutPublisher", "F2: 0x11, Slave1, 4 {", "F2: 0x11 {", "F2: 0x11",
         "publisher"},
        // Without a length, above the identifier ranges and without signals.
        {"FrameWithoutLengthOrSignals", "F2: 0x11, Slave1, 4 {\n        B, 0;\n",
         "F2: 0x41, Slave1 {\n", "F2: 0x41", "no data bytes"},
        {"FrameSignalWithoutOffset", "        B, 0;", "        B;", "        B;", "offset"},
        {"FrameSignalOffsetNotInteger", "        B, 0;", "        B, x;", "        B, x;",
         "not an integer"},
        {"FrameSignalNegativeOffset", "        B, 0;", "        B, -8;", "        B, -8;",
         "outside"},
        {"FrameSignalHugeOffset", "        B, 0;", "        B, 100000000;", "        B, 100000000;",
         "outside"},
        // A signal whose bits run past a frame's 64, which the cards would read past the frame.
        {"SignalSizeAboveAFrame", "B: 8, 0, Slave1, CEM;", "B: 65, 0, Slave1, CEM;", "B: 65",
         "does not fit a frame of 64 bits"},
        {"SignalSizeNearTwoToTheSixtyThird", "B: 8, 0, Slave1, CEM;",
         "B: 9223372036854775800, 0, Slave1, CEM;", "B: 92", "does not fit"},
        {"SignalSizeNegative", "B: 8, 0, Slave1, CEM;", "B: -8, 0, Slave1, CEM;", "B: -8",
         "does not fit"},
        {"FrameSignalEndingPastAFrame", "        B, 0;", "        B, 57;", "        B, 57;",
         "do not fit a frame of 64 bits"},
        {"FrameSignalNotDefined", "        B, 0;", "        Q, 0;", "        Q, 0;",
         "does not define"},
        {"FrameSignalTwice", "        A, 0;\n", "        A, 0;\n        A, 8;\n", "        A, 8;",
         "twice"},
        {"DiagnosticFrameWithoutIdentifier", "SlaveResp: 0x3D {",
         "SlaveResp:", "SlaveResp:", "identifier"},
        {"DiagnosticSignalWithoutOffset", "        SlaveRespB0, 0;", "        SlaveRespB0;",
         "SlaveRespB0;", "offset"},
        {"EventTriggeredFrameTooShort", "ETF1: Coll, 0x3A, F1, F2;", "ETF1: Coll, 0x3A;",
         "ETF1:", "collision table"},
        {"EventTriggeredFrameUnknownFirstFrame", "ETF1: Coll, 0x3A, F1, F2;",
         "ETF1: Coll, 0x3A, F10, F2;", "ETF1:", "not defined"},
        {"SignalWithoutPublisher", "B: 8, 0, Slave1, CEM;", "B: 8, 0;", "B: 8, 0;", "publisher"},
        {"ArrayValueClosesBeforeItOpens", "B: 8, 0, Slave1, CEM;", "B: 8, }0x1{, Slave1, CEM;",
         "B: 8, }", "array"},
        {"RepresentationWithoutColon", "    Enc: A;", "    Enc A;", "    Enc A;", "encoding"},
        {"LogicalValueTooShort", "logical_value, 0, \"off\";", "logical_value, 0;",
         "logical_value, 0;", "label"},
        {"PhysicalValueTooShort", "physical_value, 1, 254, 1, 0, \"V\";", "physical_value, 1, 254;",
         "physical_value", "offset"},
        {"AttributeWithoutEquals", "configured_NAD = 0x02;", "configured_NAD 0x02;",
         "configured_NAD", "\"=\""},
        {"ProductIdWithOneField", "product_id = 0x1E, 0x0003, 0;", "product_id = 0x1E;",
         "product_id", "function id"},
        {"NoBitRate", "LIN_speed = 19.2 kbps;\n", "", "", "LIN_speed"},
        {"BitRateNotANumber", "LIN_speed = 19.2 kbps;", "LIN_speed = fast kbps;", "LIN_speed",
         "not a number"},
        {"NoProtocolVersion", "LIN_protocol_version = \"2.1\";\n", "", "", "LIN_protocol_version"},
        {"LoneBraceAsLastLine", "    Enc: A;\n}\n", "    Enc: A;\n  {\n", "  {", "ends"},
    };
}

class LdfMalformedTest : public ::testing::TestWithParam<MalformedCase> {
protected:
    void SetUp() override {
        QDir(settings.folder()).mkdir(QStringLiteral("db"));
        PrefService::setString(APPL_LOCALPATH, databaseFolder());
        PrefService::setString(LDF_FILE_PATH, QStringLiteral("/ldf/door.ldf"));
        // From here on the values differ from what a finished import of door.ldf writes, "LIN
        // Variant" and "door", so a write that comes too early cannot pass unnoticed.
        PrefService::setString(CAN_LIN, QStringLiteral("CAN Variant"));
        PrefService::setStringList(LIN_DATABASES, {QStringLiteral("old")});
        PrefService::setString(LIN_DATABASES_SELECTED, QStringLiteral("old"));
    }
    QString databaseFolder() const { return settings.folder() + QStringLiteral("/db"); }

    test::TemporarySettings settings;
    LdfStoredDatabaseWriter writer;
};

// Shows that the base text is valid, without which a failing case would prove nothing. As a TEST_F
// on a parameterised fixture it has no parameter and must not call GetParam.
TEST_F(LdfMalformedTest, ValidFileIsStoredAndSwitchesToLin) {
    test::LdfImportRun import(writer);
    import.run(validLdf);
    // The stored file takes the base name of the description file, here from /ldf/door.ldf.
    EXPECT_TRUE(QFile::exists(databaseFolder() + QStringLiteral("/door.json")));
    EXPECT_EQ(PrefService::getString(CAN_LIN), QStringLiteral("LIN Variant"));
    EXPECT_EQ(PrefService::getString(LIN_DATABASES_SELECTED), QStringLiteral("door"));
}

TEST_P(LdfMalformedTest, EndsTheImportNamingTheLineAndChangesNothing) {
    const MalformedCase& c = GetParam();
    // For a text that does not occur, indexOf would give -1 and there would be no place to damage,
    // so the case stops here.
    ASSERT_TRUE(validLdf.contains(c.find)) << c.name;
    QString text = validLdf;
    // Replaces by position and length, so just the first occurrence changes; the overload that
    // takes two strings would change each one.
    text.replace(text.indexOf(c.find), c.find.size(), c.replacement);
    // Taken after SetUp has written its keys and before the import, so the later comparison sees
    // just what the import added or removed.
    const QStringList settingsBefore = PrefService::getKeys();

    test::LdfImportRun import(writer);
    try {
        import.run(text);
        // FAIL returns from the test body, so the checks after the catch are not reached. An
        // exception of another type is not caught here and fails the test by itself.
        FAIL() << "no error";
    } catch (const LdfParseError& error) {
        const QString message = error.message();
        if (!c.badLine.isEmpty()) {
            const QStringList fileLines = text.split(u'\n');
            int lineNumber = 0;
            for (int i = 0; i < fileLines.size() && lineNumber == 0; ++i) {
                if (fileLines[i].contains(c.badLine))
                    lineNumber = i + 1;
            }
            EXPECT_TRUE(message.startsWith(QStringLiteral("Line %1 (").arg(lineNumber)))
                << message.toStdString();
        }
        EXPECT_TRUE(message.contains(c.reason)) << message.toStdString();
    }
    EXPECT_TRUE(QDir(databaseFolder()).entryList({QStringLiteral("*.json")}).isEmpty());
    // Equal keys say nothing about their values, so settings that a finished import changes are
    // compared as well.
    EXPECT_EQ(PrefService::getKeys(), settingsBefore);
    EXPECT_EQ(PrefService::getString(CAN_LIN), QStringLiteral("CAN Variant"));
    EXPECT_EQ(PrefService::getString(LIN_DATABASES_SELECTED), QStringLiteral("old"));
}

// ValuesIn copies the list, so the temporary that malformedCases returns need not live on. The
// lambda names each test after its case; by default it would get an index.
INSTANTIATE_TEST_SUITE_P(EveryGuardedPlace, LdfMalformedTest, ::testing::ValuesIn(malformedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmar
