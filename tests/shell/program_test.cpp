#include "shell/ui/program.h"

#include "support/temporary_app_data.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace velmar {
namespace {

// Answers any question that shows while the program runs with the button named `answer`, and
// records its title.
void answerQuestions(QStringList& asked, const QString& answer) {
    QTimer::singleShot(0, qApp, [&asked, answer] {
        if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            question && question->isVisible()) {
            asked << question->windowTitle();
            for (QAbstractButton* button : question->buttons())
                if (button->text() == answer)
                    button->click();
        }
        answerQuestions(asked, answer);
    });
}

TEST(Program, ChoosingNoWorkFolderEndsTheProgramWithoutAnotherQuestion) {
    test::TemporaryAppData appData; // a settings file without a work folder
    StartupServices startup;
    startup.askForWorkFolder = [](QWidget*) { return std::optional<QString>(); };
    startup.showFolder = [](const QString&) {};
    startup.makeHomePage = [](QWidget* parent, const ParaProvider&) { return new QWidget(parent); };

    QStringList asked;
    answerQuestions(asked, QStringLiteral("Yes")); // without it, a question would hold the test
    EXPECT_EQ(runProgram({QStringLiteral("velmar")}, startup), 0);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u',').toStdString();
}

} // namespace
} // namespace velmar
