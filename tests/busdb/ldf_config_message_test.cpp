/*
 * Imports a small LIN description file and checks the byte message built from it at fixed offsets,
 * block by block, each block led by a text tag. Most tests go through an import helper that takes
 * the file text and, where needed, a simulation flag for each node. The database name comes from
 * the path in the settings, so the fixture stores that path before a test builds its message.
 * Further tests change one piece of the text and look at the bytes it moves, or at the settings
 * and the stored JSON that the import leaves behind.
 */
#include "busdb/lin_keys.h"
#include "ldf_test_support.h"
#include "support/temporary_settings.h"

#include <gtest/gtest.h>

namespace velmar {
namespace {

using test::hexBytes;

// The text has no schedule tables and no node attributes, so the tests see what the import puts in
// their place. The 269-byte layout depends on exactly these frames and lengths.
const QString smallLdf = QStringLiteral(R"(LIN_description_file;
LIN_protocol_version = "2.1";
LIN_language_version = "2.1";
LIN_speed = 19.2 kbps;
Nodes {
    Master: CEM, 5 ms, 0.1 ms;
    Slaves: Slave1;
}
Signals {
    A: 8, 0x12, CEM, Slave1;
    B: 16, 0, Slave1, CEM;
}
Frames {
    F1: 0x10, CEM, 2 {
        A, 0;
    }
    F2: 0x11, Slave1, 4 {
        B, 0;
    }
}
Diagnostic_frames {
    MasterReq: 0x3C {
        MasterReqB0, 0;
    }
    SlaveResp: 0x3D {
        SlaveRespB0, 0;
    }
}
)");

class LdfConfigMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The base name, demo, ends up in the message and as the name of the stored database.
        PrefService::setString(LDF_FILE_PATH, QStringLiteral("/home/user/demo.ldf"));
    }
    test::TemporarySettings settings;
};

TEST_F(LdfConfigMessageTest, SmallDatabaseGivesThe269ByteMessage) {
    test::LdfImportRun import;
    const QByteArray message = import.run(smallLdf);

    ASSERT_EQ(message.size(), 269);
    EXPECT_EQ(message.mid(0, 13), "CONFIG_LIN_ID");
    // 0x010D is 269, the length of the whole message including the tag, least significant byte
    // first.
    EXPECT_EQ(message.mid(13, 4), hexBytes("0D 01 00 00"));
    // The null table's slot, then the go-to-sleep slot on MasterReq (position 2).
    EXPECT_EQ(message.mid(17, 16), QByteArray(16, '\0'));
    EXPECT_EQ(message.mid(33, 16), hexBytes("02 00 00 00 4B 00 00 00 00 FF FF FF FF FF FF FF"));
    EXPECT_EQ(message.mid(49, 24), "CONFIG_LIN_SchedulerDesc");
    EXPECT_EQ(message.mid(73, 4), hexBytes("00 00 01 03"));
    EXPECT_EQ(message.mid(77, 12), "LIN_ID_FRAME");
    // The identifiers stand in frame order between a leading 00 and a closing FF.
    EXPECT_EQ(message.mid(89, 6), hexBytes("00 10 11 3C 3D FF"));
    EXPECT_EQ(message.mid(95, 17), "CONFIG_LIN_FRAMES");
    // F1: sent by the tool, 2 bytes at offset 0, one flag byte; F2 answered by Slave1 (which
    // is simulated too), 4 bytes at offset 2; then MasterReq and SlaveResp.
    EXPECT_EQ(message.mid(112, 14), hexBytes("00 02 01 00 00 01 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(message.mid(126, 14), hexBytes("00 04 01 02 01 01 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(message.mid(140, 14), hexBytes("11 08 01 00 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(message.mid(154, 14), hexBytes("11 08 10 00 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(message.mid(168, 16), "INIT_BUFFER_DATA");
    // Just F1 and F2 have bytes here, 2 + 4 = 6, with A's initial value 0x12 first. The diagnostic
    // frames add none.
    EXPECT_EQ(message.mid(184, 6), hexBytes("12 00 00 00 00 00"));
    EXPECT_EQ(message.mid(190, 13), "INIT_BUS_CHAR");
    // 19200 bit/s is 0x4B00, written as four bytes from the low end: 00 4B 00 00.
    EXPECT_EQ(message.mid(203, 8), hexBytes("00 4B 00 00 0A 00 00 AA"));
    EXPECT_EQ(message.mid(211, 13), "INIT_U16_CHAR");
    // The same identifiers as 16-bit values, low byte first, closed by FFFF instead of FF.
    EXPECT_EQ(message.mid(224, 12), hexBytes("00 00 10 00 11 00 3C 00 3D 00 FF FF"));
    EXPECT_EQ(message.mid(236, 19), "LIN_SCHEDULER_NAMES");
    // Without schedule tables the name list is empty and its closing character "0" stands alone.
    EXPECT_EQ(message.mid(255, 1), "0");
    EXPECT_EQ(message.mid(256), "FILE_NAMEdemo");
}

TEST_F(LdfConfigMessageTest, BusBytesFollowBitRateAndVersions) {
    QString ldf = smallLdf;
    ldf.replace(QStringLiteral("19.2 kbps"), QStringLiteral("10.417 kbps"));
    ldf.replace(QStringLiteral("LIN_protocol_version = \"2.1\""),
                QStringLiteral("LIN_protocol_version = \"2.2\""));
    test::LdfImportRun import;
    const QByteArray message = import.run(ldf);
    // 10417 is 0x28B1, hence B1 28 00 00. The sixth byte is the protocol version flag, now 1 for
    // 2.2; the seventh stays 0 because the language version is still 2.1.
    EXPECT_EQ(message.mid(203, 8), hexBytes("B1 28 00 00 0A 01 00 AA"));
}

TEST_F(LdfConfigMessageTest, TableNamesAreJoinedWithLineFeedsAndEndWithZeroCharacter) {
    LdfParserClass parser;
    const QStringList lines = prepareLdfLines(smallLdf + QStringLiteral(R"(Schedule_tables {
    T1 {
        F1 delay 10 ms;
    }
    T2 {
        F2 delay 10 ms;
    }
}
)"))
                                  .lines;
    // The parser is driven by hand here, without framesParser, so the fixed offsets of the
    // 269-byte message do not hold and the tag has to be searched for.
    parser.setNodeMap({{QStringLiteral("CEM"), true}, {QStringLiteral("Slave1"), true}});
    parser.linScheduleTablesParser(lines);
    parser.getIdu16(lines);
    const QByteArray message = parser.buildLinConfigMessage();
    const QByteArray names = QByteArrayLiteral("LIN_SCHEDULER_NAMES");
    const qsizetype at = message.indexOf(names) + names.size();
    EXPECT_EQ(message.mid(at, 6), hexBytes("54 31 0A 54 32 30"));
    EXPECT_EQ(message.mid(at + 6), "FILE_NAMEdemo");
    // Length field equals the message length.
    const auto length = quint32(quint8(message[13])) | quint32(quint8(message[14])) << 8 |
                        quint32(quint8(message[15])) << 16 | quint32(quint8(message[16])) << 24;
    // Each byte passed through quint8 first because a plain char can be signed: 0x80 or more would
    // sign-extend and spoil the higher bytes.
    EXPECT_EQ(length, quint32(message.size()));
}

TEST_F(LdfConfigMessageTest, FileNameIsTheBaseNameUpToTheLastDot) {
    PrefService::setString(LDF_FILE_PATH, QStringLiteral("C:/ldf/door.front.ldf"));
    test::LdfImportRun import;
    EXPECT_TRUE(import.run(smallLdf).endsWith("FILE_NAMEdoor.front"));
}

TEST_F(LdfConfigMessageTest, GoToSleepSlotWithoutMasterReqGoesOutAsFF) {
    QString ldf = smallLdf;
    const QString masterReq =
        QStringLiteral("    MasterReq: 0x3C {\n        MasterReqB0, 0;\n    }\n");
    // remove() leaves the text as it is when nothing matches, so without this check the test could
    // run on an unchanged file.
    ASSERT_TRUE(ldf.contains(masterReq));
    ldf.remove(masterReq);
    test::LdfImportRun import;
    const QByteArray message = import.run(ldf);
    // Byte 33 opens the second 16-byte slot, after the 13-byte tag, 4 length bytes and the first
    // slot. It holds the position of the frame to send, or FF when there is none.
    EXPECT_EQ(quint8(message[33]), 0xFF);
    EXPECT_EQ(import.parser.warnings(),
              QStringList({QStringLiteral("no MasterReq is scheduled "),
                           QStringLiteral("no SlaveResp is scheduled ")}));
}

// A file without "Diagnostic_frames" has the two frames of every LIN cluster: the go-to-sleep slot
// names MasterReq, the third frame after F1 and F2.
TEST_F(LdfConfigMessageTest, GoToSleepSlotOfAFileWithoutDiagnosticFramesNamesMasterReq) {
    QString ldf = smallLdf;
    ldf.truncate(ldf.indexOf(QStringLiteral("Diagnostic_frames")));
    test::LdfImportRun import;
    const QByteArray message = import.run(ldf);
    EXPECT_EQ(quint8(message[33]), 2);
    EXPECT_EQ(import.parser.frameIds(), (QList<qint64>{0, 0x10, 0x11, 0x3C, 0x3D, 0xFF}));
}

TEST_F(LdfConfigMessageTest, DiagnosticSlaveIsTheLastNodeNotSimulated) {
    QString ldf = smallLdf;
    ldf.replace(QStringLiteral("Slaves: Slave1;"), QStringLiteral("Slaves: Slave1, Slave2;"));
    ldf += QStringLiteral("Node_attributes {\n    Slave2 {\n        configured_NAD = 0x22;\n"
                          "    }\n}\n");
    test::LdfImportRun allSimulated;
    allSimulated.run(ldf);
    // With each node simulated the first slave is taken. The text gives it no configured_NAD, and
    // the value is then 0x0A.
    EXPECT_EQ(allSimulated.parser.diagSlaveNode(), QStringLiteral("Slave1"));
    EXPECT_EQ(allSimulated.parser.valueNad(), 0x0A);

    test::LdfImportRun secondNotSimulated;
    // The flags follow the node order, master first, so the false belongs to Slave2.
    const QByteArray message = secondNotSimulated.run(ldf, {true, true, false});
    EXPECT_EQ(secondNotSimulated.parser.diagSlaveNode(), QStringLiteral("Slave2"));
    EXPECT_EQ(secondNotSimulated.parser.valueNad(), 0x22);
    // The selection counts the slaves from 0, without the master, so Slave2 is 1.
    EXPECT_EQ(PrefService::getInt(NAD_SELECTED), 1);
    EXPECT_EQ(PrefService::getInt(LIN_NAD), 0x22);
}

TEST_F(LdfConfigMessageTest, ImportWritesLinSettingsAndStoresTheDatabase) {
    test::RecordingLdfWriter writer;
    test::LdfImportRun import(writer);
    const QByteArray message = import.run(smallLdf);

    EXPECT_EQ(PrefService::getString(CAN_LIN), QStringLiteral("LIN Variant"));
    EXPECT_EQ(PrefService::getInt(LIN_LIST_COUNT), 4);
    EXPECT_EQ(PrefService::getBool(CAN_LIN_SW), true);
    // The entry ends after the colon and its blank because Slave1 has no configured_NAD.
    EXPECT_EQ(PrefService::getStringList(NAD_LIST), QStringList{QStringLiteral("Slave1: ")});
    EXPECT_EQ(PrefService::getInt(NAD_SELECTED), 0);
    EXPECT_EQ(PrefService::getStringList(SCHEDULER_LIST), QStringList());

    ASSERT_EQ(writer.stored.size(), 1u);
    EXPECT_EQ(writer.stored[0].first, QStringLiteral("demo"));
    const auto& db = writer.stored[0].second;
    std::vector<std::string> keys;
    for (const auto& item : db.items())
        keys.push_back(item.key());
    // Comparing the whole vector makes the key order count, which lookups by name would not
    // notice.
    EXPECT_EQ(keys, (std::vector<std::string>{"VARIANT", "Data_Map", "Init_Data_Map", "Header_Map",
                                              "node_sender", "obj_id", "obj_dlc",
                                              "Signals_Values_Map", "nadList", "nadDataPos",
                                              "SCHEDULER_LIST", "VelmarBoxData"}));
    EXPECT_EQ(db["Header_Map"][0], "TX Message F1 :  0x10");
    EXPECT_EQ(db["Header_Map"][3], "RX Message SlaveResp :  0x3D");
    // A fills 8 of F1's 16 bits; the other 8 are listed as a reserved entry.
    EXPECT_EQ(db["Data_Map"][0], nlohmann::ordered_json({"A  :  8", "reserved_bits0  :  8"}));
    // Initial values are written in decimal: 0x12 becomes 18.
    EXPECT_EQ(db["Init_Data_Map"][0], nlohmann::ordered_json({"A  :  18", "reserved_bits0  :  0"}));
    EXPECT_EQ(db["obj_id"], nlohmann::ordered_json({16, 17, 60, 61}));
    // The keys are decimal identifiers as text: 61 is 0x3D, the SlaveResp frame.
    EXPECT_EQ(db["node_sender"]["61"], "Slave1");
    EXPECT_EQ(db["VelmarBoxData"].size(), size_t(message.size()));
}

} // namespace
} // namespace velmar
