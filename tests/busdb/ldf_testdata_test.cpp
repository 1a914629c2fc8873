#include "busdb/ldf_parse_error.h"
#include "busdb/lin_keys.h"
#include "ldf_test_support.h"
#include "support/temporary_settings.h"
#include "support/testdata.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace velmar {
namespace {

QString testdataFolder() {
    return QStringLiteral(VELMAR_TESTDATA_DIR "/ldf");
}

quint32 lengthField(const QByteArray& message) {
    return quint32(quint8(message[13])) | quint32(quint8(message[14])) << 8 |
           quint32(quint8(message[15])) << 16 | quint32(quint8(message[16])) << 24;
}

// Every file that names a master and a slave imports with all its nodes simulated; the one file
// without a slave stops before the reading, as the import flow does.
TEST(LdfTestdataTest, EveryFileWithAMasterAndASlaveImportsWithAllNodesChosen) {
    VELMAR_SKIP_WITHOUT_TESTDATA("ldf");
    const QStringList files =
        QDir(testdataFolder()).entryList({QStringLiteral("*.ldf")}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 13);
    int imported = 0;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        test::TemporarySettings settings;
        PrefService::setString(LDF_FILE_PATH, testdataFolder() + u'/' + file);
        QFile source(testdataFolder() + u'/' + file);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        const QString text = QString::fromLatin1(bytes);

        test::RecordingLdfWriter writer;
        test::LdfImportRun import(writer);
        const QStringList nodes = import.parser.getLinNodes(prepareLdfLines(text).lines);
        if (nodes.size() < 2) {
            EXPECT_EQ(file, QStringLiteral("no_signal_subscribers.ldf"));
            // An LDF all the same: the import says that it names no master and slave.
            EXPECT_EQ(whyNotAnLdf(bytes), std::nullopt);
            continue;
        }
        try {
            const QByteArray message = import.run(text);
            ++imported;
            EXPECT_EQ(lengthField(message), quint32(message.size()));
            EXPECT_TRUE(message.startsWith("CONFIG_LIN_ID"));
            ASSERT_EQ(writer.stored.size(), 1u);
            const auto& db = writer.stored[0].second;
            EXPECT_EQ(db["obj_id"].size(), size_t(import.parser.frames().size()));
            EXPECT_EQ(db["Data_Map"].size(), db["Init_Data_Map"].size());
            EXPECT_EQ(PrefService::getString(CAN_LIN), QStringLiteral("LIN Variant"));
            EXPECT_EQ(import.parser.scheduleSlots().size(), [&] {
                qint64 n = 1; // the null table's slot stands for a table of 0 slots
                for (const auto& table : import.parser.scheduleDescriptors())
                    n += table.numberOfSlots;
                return n;
            }());
            // The go-to-sleep command travels in the master request frame.
            const qint64 goToSleep = import.parser.scheduleSlots().at(1).frmIndex;
            ASSERT_GE(goToSleep, 0);
            EXPECT_EQ(import.parser.frames().at(goToSleep).frameId, 0x3C);
        } catch (const LdfParseError& error) {
            ADD_FAILURE() << error.message().toStdString();
        }
    }
    EXPECT_EQ(imported, files.size() - 1);
}

// What the files leave out: the frame lengths of LIN 1.3, 2.0 and J2602 come from the identifier
// ranges (0x00-0x1F two bytes, 0x20-0x2F four, 0x30-0x3F eight), and the node-configuration
// requests of files without "Diagnostic_frames" go in the master request frame (0x3C).
TEST(LdfTestdataTest, MissingLengthsAndDiagnosticFramesAreThoseOfTheLinRules) {
    VELMAR_SKIP_WITHOUT_TESTDATA("ldf");
    const auto read = [](const QString& file, test::LdfImportRun& import) {
        PrefService::setString(LDF_FILE_PATH, testdataFolder() + u'/' + file);
        QFile source(testdataFolder() + u'/' + file);
        EXPECT_TRUE(source.open(QIODevice::ReadOnly));
        import.run(QString::fromLatin1(source.readAll()));
    };
    const auto lengthOf = [](const LdfParserClass& parser, const QString& name) {
        for (const auto& frame : parser.frames())
            if (frame.name == name)
                return frame.length.value_or(-1);
        return qint64(-2);
    };
    test::TemporarySettings settings;
    {
        test::RecordingLdfWriter writer;
        test::LdfImportRun import(writer);
        read(QStringLiteral("lin13.ldf"), import);
        EXPECT_EQ(lengthOf(import.parser, QStringLiteral("VL1_CEM_Frm1")), 3); // as written
        EXPECT_EQ(lengthOf(import.parser, QStringLiteral("VL1_CEM_Frm2")), 8); // 48 = 0x30
        EXPECT_EQ(lengthOf(import.parser, QStringLiteral("VL1_LSM_Frm1")), 4); // 33 = 0x21
    }
    for (const char* file : {"lin20.ldf", "j2602_1.ldf"}) {
        test::RecordingLdfWriter writer;
        test::LdfImportRun import(writer);
        read(QLatin1String(file), import);
        EXPECT_EQ(lengthOf(import.parser, QStringLiteral("VL1_CEM_Frm1")), 2) << file;
        EXPECT_EQ(lengthOf(import.parser, QStringLiteral("VL1_LSM_Frm1")), 2) << file;
    }
    {
        // AssignNAD {LSM}: initial_NAD 0x01, 0x06, 0xB0, supplier 0x4A4F and function 0x4841 low
        // byte first, configured_NAD 0x20; the frame after five frames and the event-triggered
        // frame is MasterReq.
        test::RecordingLdfWriter writer;
        test::LdfImportRun import(writer);
        read(QStringLiteral("lin21.ldf"), import);
        const LinScheduleData& assignNad = import.parser.scheduleSlots().at(2);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(assignNad.tlQueueData.data()), 8),
                  test::hexBytes("01 06 B0 4F 4A 41 48 20"));
        EXPECT_EQ(assignNad.frmIndex, 6);
        EXPECT_EQ(import.parser.frames().at(6).name, QStringLiteral("MasterReq"));
        EXPECT_EQ(import.parser.frames().at(7).frameId, 0x3D);
    }
}

// Every file with one of its lines left out, and cut short after each line: the reading gives a
// message or an LdfParseError, never anything else.
TEST(LdfTestdataTest, DamagedFilesGiveAMessageOrAnError) {
    VELMAR_SKIP_WITHOUT_TESTDATA("ldf");
    test::TemporarySettings settings;
    PrefService::setString(LDF_FILE_PATH, QStringLiteral("/ldf/damaged.ldf"));
    const QStringList files =
        QDir(testdataFolder()).entryList({QStringLiteral("*.ldf")}, QDir::Files, QDir::Name);
    int errors = 0;
    for (const QString& file : files) {
        QFile source(testdataFolder() + u'/' + file);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QStringList lines = prepareLdfLines(source.readAll()).lines;
        for (int i = 0; i < lines.size(); ++i) {
            for (const QStringList& damaged :
                 {QStringList(lines).mid(0, i), QStringList(lines.mid(0, i)) + lines.mid(i + 1)}) {
                LdfParserClass parser;
                try {
                    const QStringList nodes = parser.getLinNodes(damaged);
                    LinNodeMap nodeMap;
                    for (const QString& node : nodes)
                        nodeMap.append({node, node != nodes.value(1)});
                    const QByteArray message =
                        parser.readLinDatabase(damaged, nodes.value(1), nodes.value(0), nodeMap);
                    EXPECT_EQ(lengthField(message), quint32(message.size()));
                } catch (const LdfParseError&) {
                    ++errors;
                }
            }
        }
    }
    EXPECT_GT(errors, 0);
}

} // namespace
} // namespace velmar
