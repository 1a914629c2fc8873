/*
 * Runs the application's reset against a throwaway home folder and checks which folders go, which
 * stay and what is left of the settings. Each test lays out folders, points the stored paths at
 * them, calls resetAppl() once and compares the returned Outcome with the disk and the store. The
 * fixture redirects HOME for the length of a test, so "home" in the reset's rules means the
 * temporary folder.
 */
#include "settingspage/reset_application.h"

#include "settingspage/settings_page_keys.h"
#include "shell/pref_service.h"
#include "shell/work_folders.h"
#include "support/temporary_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmar {
namespace {

namespace spk = settings_page_keys;

// A temporary home folder holding the folders a reset may meet.
class ResetApplicationTest : public ::testing::Test {
protected:
    // The old HOME is read in the initialiser list, before the body overwrites it. home() can be
    // used in the body because _home is already built by then.
    ResetApplicationTest() : _previousHome(qgetenv("HOME")) {
        qputenv("HOME", home().toLocal8Bit());
    }
    // This body runs before the members are destroyed, so HOME has its earlier value again by the
    // time _home removes its folder.
    ~ResetApplicationTest() override { qputenv("HOME", _previousHome); }

    QString home() const { return _home.path(); }

    // Returns void because ASSERT_TRUE needs that. A failure ends this helper only, not the test
    // that called it.
    static void writeFile(const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("trace");
    }

    test::TemporarySettings settings;

private:
    QTemporaryDir _home;
    QByteArray _previousHome;
};

TEST_F(ResetApplicationTest, DeletesTheMarkedFoldersAndClearsEverySetting) {
    const auto workFolder = WorkFolders::adoptPickedFolder(home() + QStringLiteral("/bench"));
    ASSERT_TRUE(workFolder);
    const QString databases = WorkFolders::prepareDataFolders(*workFolder);
    writeFile(*workFolder + QStringLiteral("/trace.txt"));
    // A stored-database folder elsewhere than the work folder goes as well.
    const QString elsewhere = home() + QStringLiteral("/db/Velmar_data");
    // Made with the mark, unlike the plain mkpath() folder in the next test, which the reset must
    // keep.
    ASSERT_TRUE(WorkFolders::makeMarkedFolder(elsewhere));
    PrefService::setString(spk::APPL_LOCALPATH, elsewhere);
    PrefService::setString(spk::APPL_THEME, QStringLiteral("dark"));

    const ResetApplication::Outcome outcome = ResetApplication::resetAppl();

    EXPECT_TRUE(outcome.completed);
    // The comparison includes the order: the folder under APPL_LOCALPATH comes first, then the
    // work folder.
    EXPECT_EQ(outcome.deleted, (QStringList{elsewhere, *workFolder}));
    EXPECT_FALSE(QDir(*workFolder).exists());
    EXPECT_FALSE(QDir(elsewhere).exists());
    EXPECT_FALSE(QDir(databases).exists());
    EXPECT_TRUE(PrefService::getKeys().isEmpty());
    EXPECT_TRUE(QDir(home() + QStringLiteral("/bench")).exists()) << "the picked folder stays";
}

TEST_F(ResetApplicationTest, KeepsFoldersTheApplicationDidNotMake) {
    const QString usersOwn = home() + QStringLiteral("/measurements");
    ASSERT_TRUE(QDir().mkpath(usersOwn));
    writeFile(usersOwn + QStringLiteral("/keep.txt"));
    PrefService::setString(spk::APPL_WORK_LOCAL_PATH, usersOwn);

    const ResetApplication::Outcome outcome = ResetApplication::resetAppl();

    // A folder left in place is no failure: the reset still completes, lists it under kept and
    // clears the key that named it.
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(outcome.kept, QStringList{usersOwn});
    EXPECT_TRUE(QFile::exists(usersOwn + QStringLiteral("/keep.txt")));
    EXPECT_TRUE(PrefService::getKeys().isEmpty());
}

TEST_F(ResetApplicationTest, NeverDeletesHomeRootOrAFolderAboveHome) {
    // Even a marked home folder stays.
    QFile(home() + QLatin1Char('/') + QLatin1String(WorkFolders::CREATED_MARK_FILE))
        .open(QIODevice::WriteOnly);
    EXPECT_FALSE(ResetApplication::mayDelete(home()));
    // Another spelling of the same folder, so comparing the path's text with HOME would not be
    // enough.
    EXPECT_FALSE(ResetApplication::mayDelete(home() + QStringLiteral("/./")));
    EXPECT_FALSE(ResetApplication::mayDelete(QStringLiteral("/")));
    EXPECT_FALSE(ResetApplication::mayDelete(QFileInfo(home()).absolutePath()));

    PrefService::setString(spk::APPL_WORK_LOCAL_PATH, home());
    PrefService::setString(spk::APPL_LOCALPATH, QStringLiteral("/"));
    const ResetApplication::Outcome outcome = ResetApplication::resetAppl();
    EXPECT_TRUE(outcome.completed);
    EXPECT_TRUE(outcome.deleted.isEmpty());
    EXPECT_TRUE(QDir(home()).exists());
}

TEST_F(ResetApplicationTest, UnsetOrMissingFoldersAreSkipped) {
    // This path is never created and the work folder key is not set; neither may appear in deleted
    // or kept.
    PrefService::setString(spk::APPL_LOCALPATH, home() + QStringLiteral("/gone"));
    PrefService::setBool(spk::MQTT_SERVER_ENABLE, true);
    const ResetApplication::Outcome outcome = ResetApplication::resetAppl();
    EXPECT_TRUE(outcome.completed);
    EXPECT_TRUE(outcome.deleted.isEmpty());
    EXPECT_TRUE(outcome.kept.isEmpty());
    EXPECT_TRUE(PrefService::getKeys().isEmpty());
}

} // namespace
} // namespace velmar
