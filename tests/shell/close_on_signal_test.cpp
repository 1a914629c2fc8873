#include "shell/ui/close_on_signal.h"

#include "shell/pref_service.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/settings_write_notice.h"
#include "shell/ui/splash_build.h"
#include "support/manual_timer_source.h"
#include "support/scripted_job.h"
#include "support/temporary_settings.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace velmar {
namespace {

using namespace std::chrono_literals;

// A window of its own whose close waits for a file being saved, with what ending the program and
// standard error are told: a case of a table ends it anew.
struct WindowSavingAFile {
    explicit WindowSavingAFile(TimerSource& timers)
        : close(window, &saving, timers,
                {[this](int code) { codes << code; },
                 [this](const QString& line) { told << line; }}) {
        window.setJobBeforeClose(&saving);
        window.show();
    }

    RestartableRoot window{[] { return std::make_unique<QWidget>(); }};
    test::ScriptedJob saving;
    QList<int> codes;
    QStringList told;
    CloseOnSignal close;
};

// A window whose close asks (and counts the questions), with the settings notice of the program
// and a job that its close waits for; what ending the program and standard error are told is
// kept.
class CloseOnSignalTest : public ::testing::Test {
protected:
    CloseOnSignalTest() {
        // The settings' delayed writes wait for the test's time: only the close writes them.
        PrefService::resetForTesting();
        PrefService::init(settings.filePath(), timers);
        root.setJobBeforeClose(&job);
        root.setCloseRequestHandler([this] {
            ++asked;
            return false;
        });
        root.resize(800, 600);
        root.show();
    }

    // The settings file as it is on disk.
    QJsonObject settingsOnDisk() const {
        QFile file(settings.filePath());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    }

    test::ManualTimerSource timers; // outlives the settings store that reads it
    test::TemporarySettings settings;
    test::ScriptedJob job;
    RestartableRoot root{[] { return std::make_unique<QWidget>(); }};
    int asked = 0;
    int retryQuestions = 0;
    SettingsWriteNotice notice{root, timers, [this](QWidget*, const QString&) {
                                   ++retryQuestions;
                                   return false;
                               }};
    QList<int> exitCodes;
    QStringList lines;
    CloseOnSignal closeOnSignal{root, &job, timers,
                                ProgramEnding{[this](int code) { exitCodes << code; },
                                              [this](const QString& line) { lines << line; }}};
};

// Each signal that asks the program to end closes the window as a close that asks nothing, and
// writes a setting changed a moment before, which the settings' write delay had not written yet.
TEST_F(CloseOnSignalTest, ASignalClosesTheWindowWithoutAskingAndWritesTheSettings) {
    job.running = false;
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        RestartableRoot window{[] { return std::make_unique<QWidget>(); }};
        window.setCloseRequestHandler([this] {
            ++asked;
            return false;
        });
        window.show();
        QList<int> codes;
        CloseOnSignal close(window, nullptr, timers,
                            {[&codes](int code) { codes << code; },
                             [this](const QString& line) { lines << line; }});
        const QString value = QString::number(number);
        PrefService::setString(QStringLiteral("CHANGED_JUST_BEFORE"), value);

        close.signalReceived(number);
        QCoreApplication::processEvents();
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(codes, QList<int>{0});
        EXPECT_EQ(close.exitCode(), 0);
        EXPECT_EQ(settingsOnDisk().value(QStringLiteral("CHANGED_JUST_BEFORE")).toString(), value);
    }
    EXPECT_EQ(lines, QStringList());
}

// A running job (a trace file being saved) is waited for, as after "Yes", and the program ends
// once it has ended; a failed one ends it too, with 1, as something was lost.
TEST_F(CloseOnSignalTest, TheWindowClosesOnceTheRunningJobHasEnded) {
    for (const bool written : {true, false}) {
        SCOPED_TRACE(written ? "written" : "failed");
        WindowSavingAFile ending(timers);
        auto& [window, saving, codes, told, close] = ending;
        close.signalReceived(SIGTERM);
        QCoreApplication::processEvents();
        timers.advance(CloseOnSignal::JOB_DEADLINE - 1ms);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(told, QStringList{"SIGTERM: closes once saved.csv is written"});
        EXPECT_TRUE(codes.isEmpty());

        saving.end(written);
        QCoreApplication::processEvents();
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(saving.abandoned, 0);
        EXPECT_EQ(codes, QList<int>{written ? 0 : 1});
        timers.advance(1h);
        EXPECT_EQ(codes.size(), 1);
    }
}

// A job that has not ended in time, or when a second signal comes, is given up: it leaves no file
// under its name, a line on standard error says so, and the program ends with 1, the settings
// written.
TEST_F(CloseOnSignalTest, AJobThatCannotEndInTimeIsGivenUpWithALine) {
    struct Case {
        const char* name;
        bool secondSignal;
        QString why;
    };
    const Case cases[] = {
        {"the deadline", false, "it was not written within 60 s"},
        {"a second signal", true, "a second signal (SIGINT) came before it was written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowSavingAFile ending(timers);
        auto& [window, saving, codes, told, close] = ending;
        PrefService::setString(QStringLiteral("CHANGED_JUST_BEFORE"), QString::fromLatin1(c.name));
        close.signalReceived(SIGTERM);
        QCoreApplication::processEvents();
        timers.advance(CloseOnSignal::JOB_DEADLINE - 1ms);
        ASSERT_EQ(saving.abandoned, 0);

        if (c.secondSignal)
            close.signalReceived(SIGINT);
        else
            timers.advance(1ms);
        QCoreApplication::processEvents();
        EXPECT_EQ(saving.abandoned, 1);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(told,
                  (QStringList{"SIGTERM: closes once saved.csv is written",
                               "SIGTERM: trace data not saved to /work/saved.csv: " + c.why}));
        EXPECT_EQ(codes, QList<int>{1});
        EXPECT_EQ(settingsOnDisk().value(QStringLiteral("CHANGED_JUST_BEFORE")).toString(),
                  QString::fromLatin1(c.name));
    }
}

// A signal while the close question is open, or a menu: they go unanswered, and the window then
// closes without asking again.
TEST_F(CloseOnSignalTest, AQuestionOrAMenuOpenWhenTheSignalComesGoesUnanswered) {
    job.running = false;
    root.setCloseRequestHandler([this] {
        ++asked;
        return confirmClose(&root);
    });
    QTimer::singleShot(0, [this] {
        ASSERT_NE(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()), nullptr);
        QMenu* menu = new QMenu(&root);
        menu->addAction(QStringLiteral("Import"));
        QTimer::singleShot(0, [this] {
            ASSERT_NE(QApplication::activePopupWidget(), nullptr);
            closeOnSignal.signalReceived(SIGTERM);
        });
        menu->exec(root.mapToGlobal(QPoint(10, 10)));
        delete menu;
    });
    EXPECT_FALSE(root.close()); // the question, unanswered, keeps the window
    EXPECT_EQ(asked, 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(root.isVisible());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(exitCodes, QList<int>{0});
}

// Settings that the settings file cannot take: no question offers to try again, a line says what
// is lost, and the program ends with 1.
TEST_F(CloseOnSignalTest, SettingsTheFileCannotTakeAreToldWithoutAQuestion) {
    job.running = false;
    ASSERT_TRUE(settings.blockWrites());
    PrefService::setString(QStringLiteral("APPL_THEME"), QStringLiteral("dark"));
    closeOnSignal.signalReceived(SIGHUP);
    QCoreApplication::processEvents();
    EXPECT_FALSE(root.isVisible());
    EXPECT_EQ(retryQuestions, 0);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(QLatin1String("SIGHUP: ")));
    EXPECT_TRUE(lines.first().contains(settings.filePath())) << lines.first().toStdString();
    EXPECT_EQ(exitCodes, QList<int>{1});
    ASSERT_TRUE(settings.unblockWrites());
}

} // namespace
} // namespace velmar
