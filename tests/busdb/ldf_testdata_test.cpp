#include "busdb/ldf_parse_error.h"
#include "busdb/lin_keys.h"
#include "ldf_test_support.h"
#include "support/temporary_settings.h"
#include "support/testdata.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <map>

namespace velmar {
namespace {

QString testdataFolder() {
    return QStringLiteral(VELMAR_TESTDATA_DIR "/ldf");
}

quint32 lengthField(const QByteArray& message) {
    return quint32(quint8(message[13])) | quint32(quint8(message[14])) << 8 |
           quint32(quint8(message[15])) << 16 | quint32(quint8(message[16])) << 24;
}

// Files the reader refuses, with the words its error must hold (the line it names).
const std::map<QString, QString> refusedFiles{
    // LIN 1.3 and 2.0 frame headers may leave the frame length out; the reader needs it.
    {QStringLiteral("lin13.ldf"), QStringLiteral("Line 81 (\"VL1_CEM_Frm2:48,CEM {\")")},
    {QStringLiteral("lin20.ldf"), QStringLiteral("Line 23 (\"VL1_CEM_Frm1: 1, CEM {\")")},
    {QStringLiteral("j2602_1.ldf"), QStringLiteral("Line 21 (\"VL1_CEM_Frm1: 1, CEM {\")")},
    {QStringLiteral("j2602_1_no_values.ldf"), QStringLiteral("Line 21")},
    // Node-configuration commands without a MasterReq frame in "Diagnostic_frames".
    {QStringLiteral("examples_lin22.ldf"), QStringLiteral("Line 85 (\"AssignNAD {LSM}")},
    {QStringLiteral("lin21.ldf"), QStringLiteral("Line 81 (\"AssignNAD {LSM}")},
    {QStringLiteral("lin22.ldf"), QStringLiteral("Line 83 (\"AssignNAD {LSM}")},
    {QStringLiteral("lin_schedules.ldf"), QStringLiteral("Line 69 (\"AssignNAD { LeftLight }")},
};

TEST(LdfTestdataTest, EveryFileGivesAMessageAndDatabaseOrAClearError) {
    VELMAR_SKIP_WITHOUT_TESTDATA("ldf");
    const QStringList files =
        QDir(testdataFolder()).entryList({QStringLiteral("*.ldf")}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 13);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        test::TemporarySettings settings;
        PrefService::setString(LDF_FILE_PATH, testdataFolder() + u'/' + file);
        QFile source(testdataFolder() + u'/' + file);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(source.readAll());

        test::RecordingLdfWriter writer;
        test::LdfImportRun import(writer);
        const QStringList nodes = import.parser.getLinNodes(prepareLdfLines(text).lines);
        if (nodes.size() < 2) {
            // The import flow stops before reading: no master and slave to configure.
            EXPECT_EQ(file, QStringLiteral("no_signal_subscribers.ldf"));
            continue;
        }
        const auto refused = refusedFiles.find(file);
        try {
            const QByteArray message = import.run(text);
            EXPECT_EQ(refused, refusedFiles.end()) << "expected an error";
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
        } catch (const LdfParseError& error) {
            ASSERT_NE(refused, refusedFiles.end()) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(refused->second)) << error.message().toStdString();
            EXPECT_TRUE(writer.stored.empty());
            EXPECT_FALSE(PrefService::getString(CAN_LIN).has_value());
        }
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
