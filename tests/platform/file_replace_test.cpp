#include "platform/file_replace.h"

#include "support/file_size_limit.h"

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
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    static bool writeFile(const QString& path, const QByteArray& content) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }
    QString path() const { return _dir.filePath(QStringLiteral("settings.json")); }
    QStringList folderEntries() const { return QDir(_dir.path()).entryList(QDir::Files); }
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
        ASSERT_TRUE(writeFile(path(), old));
        const QByteArray content(c.size, 'x');
        const int outcome = test::runWithFileSizeLimit(c.room, [&] {
            const FileReplaceResult result = replaceFileContent(path(), content);
            return result.written ? 1 : result.error.isEmpty() ? 2 : 0;
        });
        EXPECT_EQ(outcome, 0) << "1: reported as written, 2: failed without a reason";
        EXPECT_EQ(readAll(path()).toStdString(), old.toStdString());
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("settings.json")})
            << "no temporary file is left behind";
    }
}

TEST_F(FileReplaceTest, AFolderThatDoesNotExistIsAFailureWithAReason) {
    const FileReplaceResult result =
        replaceFileContent(_dir.filePath(QStringLiteral("missing/settings.json")), "x");
    EXPECT_FALSE(result.written);
    EXPECT_FALSE(result.error.isEmpty());
}

} // namespace
} // namespace velmar
