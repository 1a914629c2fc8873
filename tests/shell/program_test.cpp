#include "shell/ui/program.h"

#include "shell/pref_service.h"
#include "shell/ui/main_view.h"
#include "shell/ui/show_toast.h"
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

#include <memory>

namespace velmar {
namespace {

// Each test runs the program, which opens the settings store: the next test starts from none,
// whatever this one left there (a store without a work folder would end the next run at once).
class Program : public ::testing::Test {
protected:
    void TearDown() override { PrefService::resetForTesting(); }
};

// Answers any question that shows while the returned timer lives with the button named `answer`,
// and records its title.
std::unique_ptr<QTimer> answerQuestions(QStringList& asked, const QString& answer) {
    auto answering = std::make_unique<QTimer>();
    QObject::connect(answering.get(), &QTimer::timeout, [&asked, answer] {
        if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            question && question->isVisible()) {
            asked << question->windowTitle();
            for (QAbstractButton* button : question->buttons())
                if (button->text() == answer)
                    button->click();
        }
    });
    answering->start(0);
    return answering;
}

// The settings file the program reads at its start (under TemporaryAppData's folder).
bool writeSettingsFile(const QJsonObject& settings) {
    const QString path = PrefService::defaultFilePath();
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(QJsonDocument(settings).toJson()) > 0;
}

TEST_F(Program, ChoosingNoWorkFolderEndsTheProgramWithoutAnotherQuestion) {
    test::TemporaryAppData appData; // a settings file without a work folder
    StartupServices startup;
    startup.askForWorkFolder = [](QWidget*) { return std::optional<QString>(); };
    startup.showFolder = [](const QString&) {};
    startup.makeHomePage = [](QWidget* parent, const ParaProvider&) { return new QWidget(parent); };

    QStringList asked;
    // Without it, a question would hold the test.
    const std::unique_ptr<QTimer> answering = answerQuestions(asked, QStringLiteral("Yes"));
    EXPECT_EQ(runProgram({QStringLiteral("velmar")}, startup), 0);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u',').toStdString();
}

// Stored at the last close on a larger screen, the size does not fit this one: the main window
// opens inside the screen's available area with its frame (the offscreen platform frames windows
// with 2-px borders), not only with the client area.
TEST_F(Program, TheMainWindowOpensInsideTheScreenFrameIncluded) {
    test::TemporaryAppData appData;
    QTemporaryDir work;
    ASSERT_TRUE(writeSettingsFile({{"APPL_WORK_LOCAL_PATH", work.path()},
                                   {"WINDOW_OPENING_WIDTH", 1920.0},
                                   {"WINDOW_OPENING_HEIGHT", 1080.0}}));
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
}

// A question opens centred over the main window even when its parent is not on the screen, which
// Qt would place over that parent wherever it is; it comes right after a toast, as the last-file
// question after an import error.
TEST_F(Program, AQuestionWhoseParentIsNotShownOpensOverTheMainWindow) {
    test::TemporaryAppData appData;
    QTemporaryDir work;
    ASSERT_TRUE(writeSettingsFile({{"APPL_WORK_LOCAL_PATH", work.path()}}));
    test::ManualTimerSource timers;
    StartupServices startup;
    startup.timers = &timers;
    startup.askForWorkFolder = [](QWidget*) { return std::optional<QString>(); };
    startup.showFolder = [](const QString&) {};
    startup.makeHomePage = [](QWidget* parent, const ParaProvider&) { return new QWidget(parent); };

    QRect window;
    QList<QRect> questions;
    QTimer::singleShot(0, qApp, [&] {
        QWidget* main = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                main = top;
        if (!main || !QTest::qWaitForWindowExposed(main)) {
            QCoreApplication::exit(1);
            return;
        }
        main->activateWindow();
        window = main->geometry();
        QWidget notShown;
        notShown.resize(300, 200);
        for (QWidget* parent : {static_cast<QWidget*>(main->findChild<MainView*>()), &notShown}) {
            ShowToast::showToast(QStringLiteral("random.dbc: The file is not a DBC file."), main);
            QMessageBox question(QMessageBox::Question, QStringLiteral("Use Last file:"),
                                 QStringLiteral("Want to use the last file?\nrandom.dbc"),
                                 QMessageBox::NoButton, parent);
            question.addButton(QStringLiteral("NO"), QMessageBox::NoRole);
            question.addButton(QStringLiteral("YES"), QMessageBox::YesRole);
            QTimer::singleShot(0, &question, [&question, &questions] {
                questions.append(question.geometry());
                question.done(0);
            });
            question.exec();
        }
        QCoreApplication::exit(0);
    });
    EXPECT_EQ(runProgram({}, startup), 0);
    ASSERT_EQ(questions.size(), 2);
    for (const QRect& question : std::as_const(questions)) {
        EXPECT_LE((question.center() - window.center()).manhattanLength(), 1)
            << question.x() << "," << question.y() << " over " << window.x() << "," << window.y()
            << " " << window.width() << "x" << window.height();
    }
}

} // namespace
} // namespace velmar
