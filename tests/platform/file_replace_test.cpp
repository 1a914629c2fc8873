/*
 * Checks that replacing a file either puts the whole new content in place or keeps the old file
 * and gives a reason. The fixture gives each test a fresh temporary folder; most tests write an
 * old file there, replace it under normal, size-limited or full-disk conditions, and compare the
 * content and the folder's listing. Where the replacement runs inside a helper, its outcome comes
 * back as a number, with 0 for the expected one.
 */
#include "platform/file_replace.h"

#include "support/file_size_limit.h"
#include "support/full_disk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace velmar {
namespace {

class FileReplaceTest : public ::testing::Test {
protected:
    static QByteArray readAll(const QString& path) {
        QFile file(path);
        // The marker keeps a file that cannot be opened apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    static bool writeFile(const QString& path, const QByteArray& content) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }
    QString path() const { return _dir.filePath(QStringLiteral("settings.json")); }
    QStringList folderEntries() const { return QDir(_dir.path()).entryList(QDir::Files); }
    // Removes the folder and its files when the fixture is destroyed after each test.
    QTemporaryDir _dir;
};

TEST_F(FileReplaceTest, ReplacesTheFileWithTheGivenPermissions) {
    ASSERT_TRUE(writeFile(path(), "old"));
    const FileReplaceResult result =
        replaceFileContent(path(), "new content", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(result.written);
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_EQ(readAll(path()), "new content");
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &status), 0);
    // st_mode also holds the file type, so the mask keeps just the nine permission bits; 0600 is
    // read and write for the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("settings.json")});
}

// A disk with room for fewer bytes than the new content: a small content stays in the file's
// buffer until the rename, a large one is written at once; neither may replace the old file.
TEST_F(FileReplaceTest, AFileThatCannotBeWrittenWholeLeavesTheOldOneInPlace) {
    struct Case {
        const char* what;
        rlim_t room;
        qsizetype size;
    };
    for (const Case& c : {Case{"small, no room", 0, 100}, Case{"small, some room", 16, 100},
                          Case{"large, some room", 4096, 100'000}}) {
        SCOPED_TRACE(c.what);
        const QByteArray old("the settings written before");
        // The old file is written before the limit applies, and again for each case, so no case
        // inherits a result from the one before.
        ASSERT_TRUE(writeFile(path(), old));
        const QByteArray content(c.size, 'x');
        const int outcome = test::runWithFileSizeLimit(c.room, [&] {
            const FileReplaceResult result = replaceFileContent(path(), content);
            // Only a failure with a reason gives 0, so neither a false success nor a silent
            // failure can pass.
            return result.written ? 1 : result.error.isEmpty() ? 2 : 0;
        });
        EXPECT_EQ(outcome, 0) << "1: reported as written, 2: failed without a reason";
        EXPECT_EQ(readAll(path()).toStdString(), old.toStdString());
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("settings.json")})
            << "no temporary file is left behind";
    }
}

// A real full disk: the failure gives the system's reason whether the disk is full before the
// write or fills while it runs, in a large write and in a small one that fits Qt's write buffer
// (16 kB); the old file stays and no temporary file is left.
TEST_F(FileReplaceTest, AFullDiskGivesTheSystemsReasonAndKeepsTheOldFile) {
    // The three disks have room for none of 100,000 bytes, for 65,536 of 1,000,000 and for 4,096
    // of 10,000, so the last two fail after some blocks could be stored.
    const struct {
        const char* name;
        qsizetype size;
        qint64 freeBytes;
    } disks[] = {
        {"full before the write", 100'000, 0},
        {"filling during a large write", 1'000'000, 16 * 4096},
        {"filling during a small write", 10'000, 4096},
    };
    const QByteArray old("the settings written before");
    for (const auto& disk : disks) {
        SCOPED_TRACE(disk.name);
        ASSERT_TRUE(writeFile(path(), old));
        const QByteArray content(disk.size, 'x');
        const int result = test::runOnFullDisk(
            _dir.path(), {QStringLiteral("settings.json")}, 4 * 1024 * 1024, disk.freeBytes, [&] {
                const FileReplaceResult replaced = replaceFileContent(path(), content);
                // The first check that fails decides the number, so a later code implies that the
                // earlier checks held.
                if (replaced.written)
                    return 1;
                if (!replaced.error.contains(QStringLiteral("No space left on device"))) {
                    // Only a number leaves the run, so the unexpected reason is printed here or
                    // lost.
                    fprintf(stderr, "error: %s\n", qPrintable(replaced.error));
                    return 2;
                }
                if (readAll(path()) != old)
                    return 3;
                // entryList() sorts by name and the comparison is ordered, so filler has to come
                // first. Any further entry, such as a leftover temporary file, makes the lists
                // differ.
                const QStringList expected{QStringLiteral("filler"),
                                           QStringLiteral("settings.json")};
                return folderEntries() == expected ? 0 : 4;
            });
        // This has to come before the comparison with 0, or a machine that cannot mount the disk
        // would count as a failure. The skip leaves the test, so the remaining disks are not
        // tried.
        if (result == test::FULL_DISK_UNAVAILABLE)
            GTEST_SKIP() << "no small file system can be mounted here";
        EXPECT_EQ(result, 0) << "1: reported as written, 2: another reason, 3: old file changed, "
                                "4: a temporary file left";
    }
}

TEST_F(FileReplaceTest, AFolderThatDoesNotExistIsAFailureWithAReason) {
    const FileReplaceResult result =
        replaceFileContent(_dir.filePath(QStringLiteral("missing/settings.json")), "x");
    // Both fields are checked, as a caller needs the reason as well as the failure.
    EXPECT_FALSE(result.written);
    EXPECT_FALSE(result.error.isEmpty());
}

} // namespace
} // namespace velmar
