/*
 * Checks how a picked folder becomes the work folder: a data folder is made inside it, and its
 * path is stored as a setting and read back as the existing work folder. Picks that cannot be used
 * must leave the setting absent. Each test creates its temporary settings before it calls the
 * code, which reads or stores paths there.
 */
#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "shell/work_folders.h"
#include "support/temporary_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace velmar;

namespace {

// Gives a missing setting a text of its own, so that the tests can tell it from one stored empty.
QString setting(const char* key) {
    return PrefService::getString(QString::fromLatin1(key)).value_or(QStringLiteral("<absent>"));
}

} // namespace

TEST(WorkFolders, PickedFolderGetsTheDataFolderAndIsStored) {
    test::TemporarySettings settings;
    QTemporaryDir picked;
    const auto workFolder = WorkFolders::adoptPickedFolder(picked.path());
    ASSERT_TRUE(workFolder.has_value());
    EXPECT_EQ(*workFolder, picked.path() + QStringLiteral("/Velmar_data"));
    EXPECT_TRUE(QFileInfo(*workFolder).isDir());
    EXPECT_EQ(setting(APPL_WORK_LOCAL_PATH), *workFolder);
    EXPECT_EQ(WorkFolders::existingWorkFolder(), workFolder);
}

TEST(WorkFolders, UnusablePicksStoreNothing) {
    test::TemporarySettings settings;
    QTemporaryDir parent;
    // An ordinary file at this path, where no folder can be made.
    QFile blocker(parent.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (const QString& picked : {QString(), QStringLiteral("relative/folder"), blocker.fileName()})
        EXPECT_FALSE(WorkFolders::adoptPickedFolder(picked).has_value()) << picked.toStdString();
    EXPECT_EQ(setting(APPL_WORK_LOCAL_PATH), QStringLiteral("<absent>"));
    // The relative pick must be refused without leaving a folder in the current directory.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("relative")));
}

TEST(WorkFolders, AFolderThatTakesNoFilesIsRefused) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into read-only folders";
    test::TemporarySettings settings;
    QTemporaryDir picked;
    const QString data = picked.filePath(QStringLiteral("Velmar_data"));
    ASSERT_TRUE(QDir().mkpath(data));
    // Readable and enterable but not writable: the folder exists, so its existence alone must not
    // be enough to accept it.
    ASSERT_TRUE(QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_FALSE(WorkFolders::adoptPickedFolder(picked.path()).has_value());
    EXPECT_EQ(setting(APPL_WORK_LOCAL_PATH), QStringLiteral("<absent>"));
    // Write permission returns before the temporary folder is removed, as entries in a folder
    // cannot be deleted without it. The two expectations above do not end the test when they fail,
    // so this line is still reached.
    QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(WorkFolders, DeletedWorkFolderIsNotExisting) {
    test::TemporarySettings settings;
    PrefService::setString(QString::fromLatin1(APPL_WORK_LOCAL_PATH),
                           settings.folder() + QStringLiteral("/gone"));
    EXPECT_FALSE(WorkFolders::existingWorkFolder().has_value());
}

TEST(WorkFolders, DataFoldersAreCreatedUnderTheWorkFolder) {
    test::TemporarySettings settings;
    QTemporaryDir work;
    const QString databases = WorkFolders::prepareDataFolders(work.path());
    EXPECT_EQ(databases, work.path() + QStringLiteral("/localFiles/Velmar_data"));
    EXPECT_TRUE(QFileInfo(databases).isDir());
    EXPECT_EQ(setting(APPL_LOCALPATH), databases);
    EXPECT_TRUE(QFileInfo(work.path() + QStringLiteral("/Diagnose_Files/")).isDir());
}
