/*
 * Checks the list of diagnose entries against the two places it works on: the preferences, which
 * hold names and types as two parallel string lists, and the folder with one JSON file per entry
 * name. A test prepares either place first and then creates the drawer, which takes its entries
 * from the stored lists. It then adds, renames, removes or imports, and looks at the lists, the
 * returned refusal and the files left on disk.
 */
#include "diagnostics/diagnose_drawer.h"
#include "diagnostics/diagnose_service_file.h"

#include "shell/shell_keys.h"
#include "support/temporary_settings.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace velmar {
namespace {

class DiagnoseDrawerTest : public ::testing::Test {
protected:
    // folder() is derived from the preference, so the order matters; the tests write files
    // directly and need the directory to exist.
    void SetUp() override {
        PrefService::setString(QLatin1String(APPL_WORK_LOCAL_PATH), settings.folder());
        QDir().mkpath(DiagnoseServiceFile::folder());
    }
    // Only for names that pathFor accepts, because the optional result is dereferenced unchecked.
    QString pathOf(const QString& name) { return *DiagnoseServiceFile::pathFor(name); }
    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile file(pathOf(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that is missing or holds no JSON object reads as an empty object, so comparing with a
    // filled one fails in that case too.
    QJsonObject readFile(const QString& name) {
        QFile file(pathOf(name));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    }

    test::TemporarySettings settings;
};

TEST_F(DiagnoseDrawerTest, StartsWithTheDefaultEntryAndStoresEveryChange) {
    DiagnoseDrawer drawer;
    EXPECT_EQ(drawer.drawerName(), QStringList{"default_diagnose"});
    EXPECT_EQ(drawer.drawerType(), QStringList{"UDS"});
    EXPECT_EQ(drawer.add(QStringLiteral("gateway"), QStringLiteral("RAW_BYTES")),
              DiagnoseDrawer::Refusal::None);
    // Nothing but add() has run since the change, so the second drawer can find "gateway" only if
    // add() stored it by itself.
    settings.reload();
    DiagnoseDrawer reread;
    EXPECT_EQ(reread.drawerName(), (QStringList{"default_diagnose", "gateway"}));
    EXPECT_EQ(reread.drawerType(), (QStringList{"UDS", "RAW_BYTES"}));
}

// The number is the count of entries other than UDS up to and including the index, minus one: -1,
// 0, 0, 1 for the four entries here. A UDS entry thus repeats the number before it, and "RAW"
// counts just as "RAW_BYTES" does.
TEST_F(DiagnoseDrawerTest, HandlerNumbersCountTheProtocolEntries) {
    PrefService::setStringList(QStringLiteral("drawerName"), {"a", "b", "c", "d"});
    PrefService::setStringList(QStringLiteral("drawerType"), {"UDS", "RAW_BYTES", "UDS", "RAW"});
    DiagnoseDrawer drawer;
    EXPECT_EQ(drawer.handlerNumber(0), -1);
    EXPECT_EQ(drawer.handlerNumber(1), 0);
    EXPECT_EQ(drawer.handlerNumber(2), 0);
    EXPECT_EQ(drawer.handlerNumber(3), 1);
    const QJsonObject argument =
        QJsonDocument::fromJson(drawer.entry(3).windowArgument().toUtf8()).object();
    EXPECT_EQ(argument, (QJsonObject{{"args1", "d"}, {"args2", "1"}, {"args3", "1"}}));
}

// Adding and renaming apply the same name rule, and a refused call leaves the list at its one
// default entry.
TEST_F(DiagnoseDrawerTest, RefusesNamesThatAreNoFileNamesOrListedAlready) {
    DiagnoseDrawer drawer;
    using R = DiagnoseDrawer::Refusal;
    EXPECT_EQ(drawer.add(QStringLiteral("../../etc/x"), "UDS"), R::UnsafeName);
    EXPECT_EQ(drawer.add(QStringLiteral(""), "UDS"), R::UnsafeName);
    EXPECT_EQ(drawer.add(QStringLiteral("default_diagnose"), "UDS"), R::DuplicateName);
    EXPECT_EQ(drawer.rename(0, QStringLiteral("/tmp/x"), "UDS"), R::UnsafeName);
    EXPECT_EQ(drawer.size(), 1);
}

TEST_F(DiagnoseDrawerTest, RenameMovesTheFileButNeverOverwritesOne) {
    DiagnoseDrawer drawer;
    writeFile(QStringLiteral("default_diagnose"), "{\"PROTOCOL\": \"UDS\"}");
    writeFile(QStringLiteral("taken"), "{\"keep\": true}");
    using R = DiagnoseDrawer::Refusal;
    // "taken" is not in the list, so it is the file on disk that causes the refusal. Both that
    // file and the list stay as they were.
    EXPECT_EQ(drawer.rename(0, QStringLiteral("taken"), "UDS"), R::FileExists);
    EXPECT_EQ(readFile(QStringLiteral("taken")), (QJsonObject{{"keep", true}}));
    EXPECT_EQ(drawer.drawerName(), QStringList{"default_diagnose"});

    EXPECT_EQ(drawer.rename(0, QStringLiteral("engine"), "RAW_BYTES"), R::None);
    EXPECT_FALSE(QFile::exists(pathOf(QStringLiteral("default_diagnose"))));
    // The file moves with its content unchanged: it still says UDS although the entry's type in
    // the list is now RAW_BYTES.
    EXPECT_EQ(readFile(QStringLiteral("engine")), (QJsonObject{{"PROTOCOL", "UDS"}}));
    EXPECT_EQ(drawer.drawerType(), QStringList{"RAW_BYTES"});
    // Without a file only the lists change.
    EXPECT_EQ(drawer.rename(0, QStringLiteral("brakes"), "UDS"), R::None);
    EXPECT_EQ(drawer.drawerName(), QStringList{"brakes"});
}

TEST_F(DiagnoseDrawerTest, DeleteRemovesOnlyTheTappedEntryAndKeepsItsFile) {
    // add() refuses a duplicate name, so the lists are stored directly. With two equal names only
    // the index can tell the entries apart, and the types show which one is left.
    PrefService::setStringList(QStringLiteral("drawerName"), {"same", "same"});
    PrefService::setStringList(QStringLiteral("drawerType"), {"UDS", "RAW_BYTES"});
    writeFile(QStringLiteral("same"), "{}");
    DiagnoseDrawer drawer;
    drawer.remove(1);
    EXPECT_EQ(drawer.drawerName(), QStringList{"same"});
    EXPECT_EQ(drawer.drawerType(), QStringList{"UDS"});
    EXPECT_TRUE(QFile::exists(pathOf(QStringLiteral("same"))));
}

// Of the four files, default_diagnose is already listed and broken does not parse, so two are
// added. The file with a WriteService becomes UDS, the one without becomes RAW_BYTES and, as the
// first protocol entry, gets handler "0".
TEST_F(DiagnoseDrawerTest, ImportAddsUnlistedFilesAndCompletesTheirProtocol) {
    writeFile(QStringLiteral("uds_entry"), "{\"WriteService\": \"2EF010\", \"data\": {}}");
    writeFile(QStringLiteral("raw_entry"), "{\"LengthInBytes\": \"4\", \"data\": {}}");
    writeFile(QStringLiteral("default_diagnose"), "{\"data\": {}}");
    writeFile(QStringLiteral("broken"), "{\"data\": ");
    DiagnoseDrawer drawer;
    EXPECT_EQ(drawer.importFromFolder(), 2);
    EXPECT_EQ(drawer.drawerName(), (QStringList{"default_diagnose", "raw_entry", "uds_entry"}));
    EXPECT_EQ(drawer.drawerType(), (QStringList{"UDS", "RAW_BYTES", "UDS"}));
    EXPECT_EQ(readFile(QStringLiteral("uds_entry")).value("PROTOCOL"), "UDS");
    EXPECT_EQ(readFile(QStringLiteral("raw_entry")).value("PROTOCOL"), "RAW_BYTES");
    EXPECT_EQ(readFile(QStringLiteral("raw_entry")).value("Handler"), "0");
    // A file whose name is already listed is not completed either: no PROTOCOL key was added to
    // it.
    EXPECT_EQ(readFile(QStringLiteral("default_diagnose")), (QJsonObject{{"data", QJsonObject{}}}));
}

} // namespace
} // namespace velmar
