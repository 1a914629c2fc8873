#include "shell/ui/work_folder_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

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

// Sets an environment variable for its lifetime.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QString& value)
        : _name(name), _previous(qgetenv(name)), _wasSet(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value.toLocal8Bit());
    }
    ~ScopedEnvironment() {
        if (_wasSet)
            qputenv(_name, _previous);
        else
            qunsetenv(_name);
    }

private:
    const char* _name;
    QByteArray _previous;
    bool _wasSet;
};

// Runs act on the dialog of type D once it is the shown modal dialog, from inside its own event
// loop; the act may in turn wait for the next dialog.
template <typename D> void whenShown(std::function<void(D*)> act, int triesLeft = 1000) {
    QTimer::singleShot(0, qApp, [act, triesLeft] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible())
            act(dialog);
        else if (triesLeft > 0)
            whenShown<D>(act, triesLeft - 1);
        else
            ADD_FAILURE() << "the expected dialog never showed";
    });
}

// The first start's question in a home folder of its own: the picker starts in the documents
// folder, which the question creates when missing.
class WorkFolderQuestionTest : public ::testing::Test {
protected:
    // Answers "Cancel". A question without it has no way out but a folder: the picker is then
    // given one, so that the test ends.
    void pressCancel(QMessageBox* question) {
        if (QAbstractButton* cancel = question->button(QMessageBox::Cancel)) {
            cancel->click();
            return;
        }
        ADD_FAILURE() << "the question has no Cancel";
        whenShown<WorkFolderPicker>([this](WorkFolderPicker* picker) {
            picker->selectFile(home.path());
            picker->accept();
        });
        question->button(QMessageBox::Ok)->click();
    }

    QTemporaryDir home;
    const ScopedEnvironment homeVariable{"HOME", home.path()};
    const ScopedEnvironment configVariable{"XDG_CONFIG_HOME", home.filePath(".config")};
};

TEST_F(WorkFolderQuestionTest, CancelEndsTheStartAndTheQuestionSaysSo) {
    QString informative;
    whenShown<QMessageBox>([this, &informative](QMessageBox* question) {
        informative = question->informativeText();
        pressCancel(question);
    });
    EXPECT_EQ(askForWorkFolder(nullptr), std::nullopt);
    EXPECT_TRUE(informative.contains(QStringLiteral("Cancel ends"))) << informative.toStdString();
}

TEST_F(WorkFolderQuestionTest, ACancelledPickerAsksAgainAndCancelThenEndsTheStart) {
    int questions = 0;
    whenShown<QMessageBox>([this, &questions](QMessageBox* question) {
        ++questions;
        whenShown<WorkFolderPicker>([this, &questions](WorkFolderPicker* picker) {
            whenShown<QMessageBox>([this, &questions](QMessageBox* again) {
                ++questions;
                pressCancel(again);
            });
            picker->reject();
        });
        question->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(askForWorkFolder(nullptr), std::nullopt);
    EXPECT_EQ(questions, 2);
}

} // namespace
} // namespace velmar
