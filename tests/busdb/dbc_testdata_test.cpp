// Every public DBC file of the test data either gives a model whose message and signal counts
// match the file, or a clear error; none crashes or hangs.
#include "busdb/bus_model_reader.h"
#include "busdb/dbc_file_parser.h"
#include "busdb/enciphered_json_file.h"
#include "busdb/json_text_reader.h"
#include "support/testdata.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

namespace velmar {
namespace {

struct FileCounts {
    int messages = 0;
    QList<int> signalsPerMessage;
};

// Counts "BO_ " lines and the " SG_" lines that follow each, independently of the reader.
FileCounts countInFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll())
                                  .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                  .split('\n');
    FileCounts counts;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].trimmed().startsWith(QLatin1String("BO_ ")) ||
            lines[i].contains(QLatin1String(" VECTOR__INDEPENDENT_SIG_MSG")))
            continue;
        ++counts.messages;
        int signalCount = 0;
        while (i + 1 < lines.size() && lines[i + 1].trimmed().startsWith(QLatin1String("SG_ "))) {
            ++signalCount;
            ++i;
        }
        counts.signalsPerMessage.append(signalCount);
    }
    return counts;
}

TEST(DbcTestdataTest, EveryFileGivesAModelOrAClearError) {
    VELMAR_SKIP_WITHOUT_TESTDATA("dbc");
    const QDir folder(QStringLiteral(VELMAR_TESTDATA_DIR "/dbc"));
    const QStringList files = folder.entryList({"*.dbc", "*.DBC"}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 80);
    int models = 0;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString path = folder.filePath(name);
        DbcFileParser parser;
        const DbcParseResult result =
            parser.parseFile(QStringLiteral("/nonexistent/") + name + QStringLiteral(".json"), path,
                             true, QStringLiteral("channel0"), {}, QString());
        const FileCounts counts = countInFile(path);
        if (result.isError()) {
            EXPECT_FALSE(result.errorText.isEmpty());
            std::printf("%s: %s\n", qPrintable(name), qPrintable(result.errorText));
            continue;
        }
        ++models;
        const auto model = BusModelReader::fromStoredText(result.storedTextView(), false);
        ASSERT_TRUE(model);
        EXPECT_EQ(model->messageCount(), counts.messages);
        // Signals per message, matched through the sorted identifiers of the model.
        const nlohmann::ordered_json stored = parseOrderedJson(result.storedTextView());
        // Laid out exactly as the stored files written from a JSON tree were.
        EXPECT_EQ(EncipheredJsonFile::toText(stored), result.storedTextView());
        const nlohmann::ordered_json& layouts = stored.at("CanSignalLayout");
        ASSERT_EQ(qsizetype(layouts.size()), counts.messages);
        for (size_t m = 0; m < layouts.size(); ++m)
            EXPECT_EQ(qsizetype(layouts[m].size()), counts.signalsPerMessage[qsizetype(m)])
                << stored.at("Header_Map")[m].get<std::string>();
        int modelSignals = 0;
        for (const auto& definitions : model->signalDefinitions)
            modelSignals += int(definitions.size());
        int fileSignalCount = 0;
        for (const int c : counts.signalsPerMessage)
            fileSignalCount += c;
        EXPECT_EQ(modelSignals, fileSignalCount);
    }
    EXPECT_GE(models, 70);
}

// Cut files (a download or copy that stopped early) give a model or an error, never a crash.
TEST(DbcTestdataTest, TruncatedFilesNeverCrash) {
    VELMAR_SKIP_WITHOUT_TESTDATA("dbc");
    const QDir folder(QStringLiteral(VELMAR_TESTDATA_DIR "/dbc"));
    for (const QString& name : folder.entryList({"*.dbc", "*.DBC"}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(file.readAll());
        for (int part = 1; part < 8; ++part) {
            SCOPED_TRACE(QStringLiteral("%1 cut at %2/8").arg(name).arg(part).toStdString());
            DbcFileParser parser;
            const DbcParseResult result = parser.parseFile(
                QStringLiteral("/unused/Cut.json"), text.left(text.size() * part / 8), false,
                QStringLiteral("channel0"), {}, QString());
            if (result.isError())
                EXPECT_FALSE(result.errorText.isEmpty());
            else
                EXPECT_TRUE(BusModelReader::fromStoredText(result.storedTextView(), false));
        }
    }
}

} // namespace
} // namespace velmar
