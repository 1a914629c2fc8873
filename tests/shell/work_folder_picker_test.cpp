#include "shell/ui/work_folder_dialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace velmar {
namespace {

class WorkFolderPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        picker.setRefusalHandler([this](const QString& message) { refusals.append(message); });
    }

    QTemporaryDir root;
    WorkFolderPicker picker{nullptr, root.path()};
    QStringList refusals;
};

TEST_F(WorkFolderPickerTest, ATypedFolderThatDoesNotExistIsCreated) {
    const QString folder = root.filePath(QStringLiteral("new/work"));
    picker.selectFile(folder);
    picker.accept();
    EXPECT_TRUE(refusals.isEmpty()) << refusals.join(", ").toStdString();
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(WorkFolderPickerTest, AFolderThatCannotBeCreatedIsRefusedWithAMessage) {
    QFile blocker(root.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (const QString& folder :
         {blocker.fileName(), blocker.fileName() + QStringLiteral("/sub")}) {
        refusals.clear();
        picker.selectFile(folder);
        picker.accept();
        ASSERT_EQ(refusals.size(), 1) << folder.toStdString();
        EXPECT_TRUE(refusals.at(0).contains(QStringLiteral("cannot be created")));
        EXPECT_NE(picker.result(), QDialog::Accepted);
    }
}

} // namespace
} // namespace velmar
