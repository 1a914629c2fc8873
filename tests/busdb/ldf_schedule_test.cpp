/*
 * Checks how the schedule tables of an LDF text become slots, table descriptors, frame descriptors
 * and warnings. Tables and extra sections are put into one shared LDF text, which is split into
 * prepared lines and handed to the schedule parser after the node map has been set. The results
 * are then read back through the parser's getters. Expected positions build on a fixed order: the
 * parser puts two tables and two slots of its own before those of the file, and frames are
 * numbered as F1, F2, an event-triggered frame if there is one, MasterReq, SlaveResp, then a
 * sporadic frame.
 */
#include "busdb/ldf_parse_error.h"
#include "busdb/lin_keys.h"
#include "ldf_test_support.h"
#include "support/temporary_settings.h"

#include <gtest/gtest.h>

namespace velmar {
namespace {

using test::hexBytes;

// Two frames, an optional event-triggered frame, the diagnostic frames and a node Slave1 with
// full attributes; %1 is replaced by extra sections, %2 by the schedule tables.
const QString scheduleLdf = QStringLiteral(R"(LIN_protocol_version = "2.1";
LIN_language_version = "2.1";
LIN_speed = 19.2 kbps;
Nodes {
    Master: CEM, 5 ms, 0.1 ms;
    Slaves: Slave1, Slave10;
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
%1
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
    Slave10 {
        configured_NAD = 0x0B;
    }
}
Schedule_tables {
%2}
)");

// Reads the schedule of a file with the given extra sections and tables.
void readSchedule(LdfParserClass& parser, const QString& tables,
                  const QString& sections = QString()) {
    // The two-argument arg() fills both places in one pass, so a percent sign inside the sections
    // is not taken for a place itself. The sections go to %1 and the tables to %2, the reverse of
    // this function's parameter order.
    const QStringList lines = prepareLdfLines(scheduleLdf.arg(sections, tables)).lines;
    parser.setNodeMap({{"CEM", true}, {"Slave1", true}, {"Slave10", true}});
    parser.linScheduleTablesParser(lines);
}

// Gives each test a new parser. Tests that read several texts create a parser for each of them
// instead, so that slots and warnings of one reading cannot mix with the next.
class LdfScheduleTest : public ::testing::Test {
protected:
    void read(const QString& tables, const QString& sections = QString()) {
        readSchedule(parser, tables, sections);
    }

    // Declared before the parser, so it is constructed first and destroyed last.
    test::TemporarySettings settings;
    LdfParserClass parser;
};

TEST_F(LdfScheduleTest, NodeConfigurationCommandsGiveTheirRequestBytes) {
    struct Case {
        const char* entry;
        const char* data;
    };
    // AssignNAD starts with the initial NAD 0x01 and ends with the configured NAD 0x02, with
    // supplier and function low byte first between them; the other requests to Slave1 start with
    // 0x02. Bytes that an entry leaves open are 00, except the last, which is FF. Frame
    // identifiers get their parity bits: 0x10 becomes 50 and 0x12 becomes 92, while 0xFF stays as
    // it is. Without a list, the identifiers come from configurable_frames from the given index
    // on, so index 1 gives only F2's 11.
    const Case cases[] = {
        {"AssignNAD { Slave1 } delay 10 ms;", "01 06 B0 1E 00 03 00 02"},
        {"SaveConfiguration { Slave1 } delay 10 ms;", "02 01 B6 00 00 00 00 FF"},
        {"DataDump { Slave1, 0x01, 0x02, 0x03, 0x04, 0x05 } delay 10 ms;",
         "02 06 B4 01 02 03 04 05"},
        {"DataDump { Slave1, 0x01, 0x02 } delay 10 ms;", "02 06 B4 01 02 00 00 FF"},
        {"FreeFormat { 0x3C, 0xB2, 0, 1, 2 } delay 10 ms;", "3C B2 00 01 02 00 00 FF"},
        {"AssignFrameIdRange { Slave1, 0, 0x10, 0x11, 0x12, 0x13 } delay 10 ms;",
         "02 06 B7 00 50 11 92 D3"},
        {"AssignFrameIdRange { Slave1, 0 } delay 10 ms;", "02 06 B7 00 50 11 00 FF"},
        {"AssignFrameIdRange { Slave1, 1 } delay 10 ms;", "02 06 B7 01 11 00 00 FF"},
        {"AssignFrameIdRange { Slave1, 0, 0xFF } delay 10 ms;", "02 06 B7 00 FF 00 00 FF"},
        {"ConditionalChangeNAD { 0x7F, 0x01, 0x03, 0x01, 0xFF, 0x01 } delay 10 ms;",
         "00 00 00 00 00 00 00 FF"},
        {"AssignFrameId { Slave1, F2 } delay 10 ms;", "00 00 00 00 00 00 00 FF"},
    };
    for (const Case& c : cases) {
        // The first slot of the one table read from the entry line.
        LdfParserClass reader;
        readSchedule(reader, QStringLiteral("    T {\n        %1\n    }\n").arg(c.entry));
        // Slots 0 and 1 belong to the parser's own two tables, so the entry of T is at index 2.
        const LinScheduleData slot = reader.scheduleSlots().at(2);
        // The length 8 is needed because the request may contain 00 bytes, which would otherwise
        // end the array early.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(slot.tlQueueData.data()), 8),
                  hexBytes(c.data))
            << c.entry;
        EXPECT_EQ(slot.frmIndex, 2) << c.entry; // MasterReq
        EXPECT_EQ(slot.delayMs, 10) << c.entry;
    }
}

// A "Diagnostic_frames" section without MasterReq: the requests that carry bytes of the MasterReq
// frame's own are refused; the others keep their bytes in a slot without a frame (0xFF to the box),
// which schedules no MasterReq.
TEST_F(LdfScheduleTest, WithoutAMasterReqFrameOnlyItsOwnRequestsAreRefused) {
    const QString masterReq =
        QStringLiteral("    MasterReq: 0x3C {\n        MasterReqB0, 0;\n    }\n");
    // The text must match the shared LDF to the last space. Otherwise remove() would change
    // nothing and the cases below would run with MasterReq still present.
    ASSERT_TRUE(scheduleLdf.contains(masterReq));
    const QString withoutMasterReq = QString(scheduleLdf).remove(masterReq);
    // Takes the same steps as readSchedule, which always uses the full LDF text. The reader comes
    // from the caller, who inspects it afterwards.
    const auto readTable = [&](LdfParserClass& reader, const char* entry) {
        const QString tables = QStringLiteral("    T {\n        %1\n    }\n").arg(entry);
        const QStringList lines = prepareLdfLines(withoutMasterReq.arg(QString(), tables)).lines;
        reader.setNodeMap({{"CEM", true}, {"Slave1", true}, {"Slave10", true}});
        reader.linScheduleTablesParser(lines);
    };
    struct Case {
        const char* entry;
        const char* data;
    };
    for (const Case& c :
         {Case{"AssignNAD { Slave1 } delay 10 ms;", "01 06 B0 1E 00 03 00 02"},
          Case{"AssignFrameIdRange { Slave1, 1 } delay 10 ms;", "02 06 B7 01 11 00 00 FF"},
          Case{"ConditionalChangeNAD { 0x7F, 0x01, 0x03, 0x01, 0xFF, 0x01 } "
               "delay 10 ms;",
               "00 00 00 00 00 00 00 FF"}}) {
        LdfParserClass reader;
        readTable(reader, c.entry);
        const LinScheduleData slot = reader.scheduleSlots().at(2);
        EXPECT_EQ(slot.frmIndex, -1) << c.entry;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(slot.tlQueueData.data()), 8),
                  hexBytes(c.data))
            << c.entry;
        // Type 1 is that of an ordinary table. A table holding nothing but MasterReq would get
        // type 2, but this slot refers to no frame.
        EXPECT_EQ(reader.scheduleDescriptors().back().tableType, 1) << c.entry;
        // The space at the end belongs to the text, since contains() compares whole list entries.
        EXPECT_TRUE(reader.warnings().contains(QStringLiteral("no MasterReq is scheduled ")));
    }
    for (const char* entry :
         {"DataDump { Slave1, 1 } delay 10 ms;", "FreeFormat { 1, 2 } delay 10 ms;",
          "SaveConfiguration { Slave1 } delay 10 ms;"}) {
        LdfParserClass reader;
        try {
            readTable(reader, entry);
            // Reached only if the reading did not throw. ADD_FAILURE lets the loop go on to the
            // remaining entries.
            ADD_FAILURE() << "no error for " << entry;
        } catch (const LdfParseError& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("needs a MasterReq frame")))
                << error.message().toStdString();
        }
    }
}

TEST_F(LdfScheduleTest, EntriesNameTheirNode) {
    read(QStringLiteral(R"(    T {
        AssignNAD { Slave1 } delay 10 ms;
        AssignFrameId { Slave1, F2 } delay 10 ms;
        SaveConfiguration { Slave1 } delay 10 ms;
        F2 delay 10 ms;
    }
)"));
    // Holds only the entries of the file's tables, without the parser's own two slots. The node is
    // the publisher of the frame that travels, not the one in the braces: AssignNAD { Slave1 }
    // gives CEM.
    const auto& entries = parser.linSchedulerObj();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].nodeName, QStringLiteral("CEM"));
    EXPECT_EQ(entries[1].nodeName, QStringLiteral("Slave1")); // publisher of F2
    EXPECT_EQ(entries[2].nodeName, QStringLiteral("CEM"));    // publisher of MasterReq
    EXPECT_EQ(entries[3].frameName, QStringLiteral("F2"));
}

TEST_F(LdfScheduleTest, FixedTablesComeFirstAndTablesGetTheirTypes) {
    read(QStringLiteral(R"(    MasterReqTable {
        MasterReq delay 10 ms;
    }
    Mixed {
        MasterReq delay 10 ms;
        SlaveResp delay 12.5 ms;
    }
    Normal {
        F1 delay 5ms;
        F2 delay 20 ms;
    }
)"));
    const auto& tables = parser.scheduleDescriptors();
    ASSERT_EQ(tables.size(), 5);
    // The additional parentheses keep the commas of the pairs from splitting the macro's
    // arguments.
    EXPECT_EQ((std::pair{tables[0].numberOfSlots, tables[0].tableType}),
              (std::pair<qint64, qint64>{0, 0}));
    EXPECT_EQ((std::pair{tables[1].numberOfSlots, tables[1].tableType}),
              (std::pair<qint64, qint64>{1, 3}));
    // Only MasterReq in the table gives type 2. Mixed also holds SlaveResp and therefore gets type
    // 1, like Normal.
    EXPECT_EQ((std::pair{tables[2].numberOfSlots, tables[2].tableType}),
              (std::pair<qint64, qint64>{1, 2}));
    EXPECT_EQ((std::pair{tables[3].numberOfSlots, tables[3].tableType}),
              (std::pair<qint64, qint64>{2, 1}));
    EXPECT_EQ((std::pair{tables[4].numberOfSlots, tables[4].tableType}),
              (std::pair<qint64, qint64>{2, 1}));

    // The underscore avoids the Qt macro named slots. The null table counts 0 slots but still
    // takes slot 0, and go-to-sleep takes slot 1, so MasterReqTable has slot 2, Mixed 3 and 4, and
    // Normal 5 and 6.
    const auto& slots_ = parser.scheduleSlots();
    ASSERT_EQ(slots_.size(), 2 + 1 + 2 + 2);
    EXPECT_EQ(slots_[1].frmIndex, 2);
    EXPECT_EQ(slots_[1].delayMs, 75);
    // The 12.5 ms of SlaveResp lose their fraction.
    EXPECT_EQ(slots_[4].delayMs, 12);
    // Written as "5ms" in the table: the unit needs no space before it.
    EXPECT_EQ(slots_[5].delayMs, 5);
    EXPECT_EQ(parser.scheduleTableNames(), QStringList({"MasterReqTable", "Mixed", "Normal"}));
    EXPECT_TRUE(parser.warnings().isEmpty());
}

TEST_F(LdfScheduleTest, WithoutTablesBothWarningsOnce) {
    read(QString());
    EXPECT_EQ(parser.scheduleDescriptors().size(), 2);
    EXPECT_EQ(parser.scheduleSlots().size(), 2);
    // Comparing the whole list also checks the order and that neither text appears twice. The
    // go-to-sleep slot uses the MasterReq frame but does not count as scheduling it.
    EXPECT_EQ(parser.warnings(),
              QStringList({"no MasterReq is scheduled ", "no SlaveResp is scheduled "}));
    // The list of table names is stored even when it is empty, as the last preference.
    EXPECT_EQ(parser.pendingPreferences().back(),
              (std::pair<QString, QVariant>{SCHEDULER_LIST, QStringList()}));
}

TEST_F(LdfScheduleTest, UnknownEntryRepeatsTheEntryBefore) {
    read(QStringLiteral(R"(    T {
        UnassignFrameId { Slave1, F2 } delay 10 ms;
        F1 delay 15 ms;
        UnassignFrameId { Slave1, F2 } delay 10 ms;
        F10 delay 10 ms;
    }
)"));
    // The leading unknown entry has nothing to repeat and is left out of the table.
    EXPECT_EQ(parser.scheduleDescriptors().back().numberOfSlots, 3);
    const auto& slots_ = parser.scheduleSlots();
    ASSERT_EQ(slots_.size(), 5);
    // All three slots are F1 with 15 ms. The delay tells a repeat from a match by partial name:
    // had F10 been taken for F1, its slot would have 10 ms.
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(slots_[i].frmIndex, 0);
        EXPECT_EQ(slots_[i].delayMs, 15);
    }
}

TEST_F(LdfScheduleTest, EventTriggeredFrameAndItsCollisionTable) {
    read(QStringLiteral(R"(    Normal {
        ETF1 delay 10 ms;
    }
    CollTab {
        F1 delay 10 ms;
        F2 delay 10 ms;
    }
    Coll {
        F1 delay 10 ms;
    }
)"),
         QStringLiteral("Event_triggered_frames {\n    ETF1 : CollTab, 0x3A, F1, F2;\n}"));
    const auto& frames = parser.frames();
    ASSERT_EQ(frames.size(), 5);
    EXPECT_EQ(frames[2].name, QStringLiteral("ETF1"));
    EXPECT_EQ(frames[2].frameId, 58);
    // Holds positions in frames(), not names: F1 is 0 and F2 is 1.
    EXPECT_EQ(frames[2].specialFrameName, (QList<qint64>{0, 1}));
    const lin_frame_struct& descriptor = parser.frameDescriptors()[2];
    EXPECT_EQ(descriptor.frm_type, 1);
    EXPECT_EQ(descriptor.length, 2);
    EXPECT_EQ(descriptor.frm_response, 16);
    // Byte 3 holds the number of the table named exactly CollTab (its second table: 3); the
    // later table "Coll", whose name CollTab merely contains, does not overwrite it.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(descriptor.frame_data.data()), 8),
              hexBytes("02 00 01 03 00 00 00 00"));
    EXPECT_EQ(parser.collisionTableName(), QStringLiteral("CollTab"));
    // The list starts with an additional 0, so the identifier of frame i is at i + 1; ETF1, frame
    // 2, has its 58 at index 3.
    EXPECT_EQ(parser.frameIds(), (QList<qint64>{0, 0x10, 0x11, 58, 0x3C, 0x3D}));
    // MasterReq and the go-to-sleep slot's frame move behind the event-triggered frame.
    EXPECT_EQ(parser.scheduleSlots()[1].frmIndex, 3);
}

TEST_F(LdfScheduleTest, SporadicFramesFindTheirFramesByWholeName) {
    read(QString(), QStringLiteral("Sporadic_frames {\n    SF1 : F1, F2, F10;\n}"));
    const auto& frames = parser.frames();
    ASSERT_EQ(frames.size(), 5);
    EXPECT_EQ(frames[4].name, QStringLiteral("SF1"));
    EXPECT_EQ(frames[4].frameId, 255);
    // F10 is not in the file and gives -1 instead of matching F1.
    EXPECT_EQ(frames[4].specialFrameName, (QList<qint64>{0, 1, -1}));
    const lin_frame_struct& descriptor = parser.frameDescriptors()[4];
    EXPECT_EQ(descriptor.name, QStringLiteral("SF1"));
    EXPECT_EQ(descriptor.frm_type, 16);
    EXPECT_EQ(descriptor.length, 1);
    EXPECT_EQ(descriptor.frm_response, 1);
    // The first byte counts the unknown frame too, hence 03; then come the positions 00 and 01,
    // and -1 as FF.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(descriptor.frame_data.data()), 8),
              hexBytes("03 00 01 FF 00 00 00 00"));
    EXPECT_EQ(parser.frameIds().back(), 255);
}

TEST_F(LdfScheduleTest, EventTriggeredFrameKeepsTheCountOfNineFramesAndSevenPositions) {
    read(QString(), QStringLiteral("Event_triggered_frames {\n"
                                   "    E : Coll, 0x3A, F1, F2, F1, F2, F1, F2, F1, F2, F1;\n}"));
    // The count byte leaves room for seven positions, so the last two of the nine frames are
    // dropped while the count stays 09. Byte 3, which holds the collision table's number when
    // there are two frames, is the third position here.
    const auto& data = parser.frameDescriptors()[2].frame_data;
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(data.data()), 8),
              hexBytes("09 00 01 00 01 00 01 00"));
}

} // namespace
} // namespace velmar
