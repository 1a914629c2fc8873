#include "shell/ui/program.h"

#include "shell/pref_service.h"
#include "support/manual_timer_source.h"
#include "support/temporary_app_data.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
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

// Stored at the last close on a larger screen, the size does not fit this one: the main window
// opens inside the screen's available area with its frame (the offscreen platform frames windows
// with 2-px borders), not only with the client area.
TEST(Program, TheMainWindowOpensInsideTheScreenFrameIncluded) {
    test::TemporaryAppData appData;
    QTemporaryDir work;
    const QString settingsFile = PrefService::defaultFilePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsFile).path()));
    QFile file(settingsFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{"APPL_WORK_LOCAL_PATH", work.path()},
                                         {"WINDOW_OPENING_WIDTH", 1920.0},
                                         {"WINDOW_OPENING_HEIGHT", 1080.0}})
                   .toJson());
    file.close();
    test::ManualTimerSource timers; // the splash stays
    StartupServices startup;
    startup.timers = &timers;
    startup.askForWorkFolder = [](QWidget*) { return std::optional<QString>(); };
    startup.showFolder = [](const QString&) {};
    startup.makeHomePage = [](QWidget* parent, const ParaProvider&) { return new QWidget(parent); };

    QRect framed;
    QRect area;
    QTimer::singleShot(0, qApp, [&] {
        QWidget* window = QApplication::activeWindow();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (!window && top->isVisible())
                window = top;
        if (window && QTest::qWaitForWindowExposed(window)) {
            QCoreApplication::processEvents();
            framed = window->frameGeometry();
            area = window->screen()->availableGeometry();
        }
        QCoreApplication::exit(0);
    });
    EXPECT_EQ(runProgram({}, startup), 0);
    ASSERT_FALSE(area.isEmpty());
    EXPECT_TRUE(area.contains(framed))
        << framed.x() << "," << framed.y() << " " << framed.width() << "x" << framed.height();
    EXPECT_EQ(framed, area); // the stored size is larger: the frame fills the area
    PrefService::resetForTesting();
}

} // namespace
} // namespace velmar
