// What the settings page lends the start-up: the first-start installation and the reset that a
// double click on the splash's title opens.
#include "settingspage/ui/startup_hooks.h"

#include "busdb/class_ids_obj.h"
#include "busdb/import_keys.h"
#include "settingspage/first_start_installation.h"
#include "settingspage/ui/reset_wait_dialog.h"
#include "shell/pref_service.h"
#include "shell/ui/main_view.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/snack_bar.h"
#include "shell/ui/splash_build.h"
#include "shell/work_folders.h"
#include "support/manual_timer_source.h"
#include "support/temporary_settings.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace velmar {
namespace {

// Clicks `button` of the next question box as soon as it is shown, after `meanwhile`.
void answerNextQuestion(const QString& button, std::function<void()> meanwhile = {}) {
    QTimer::singleShot(10, [button, meanwhile] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible())
                continue;
            if (meanwhile)
                meanwhile();
            for (QAbstractButton* candidate : box->buttons())
                if (candidate->text() == button)
                    return candidate->click();
        }
        answerNextQuestion(button, meanwhile);
    });
}

TEST(StartupHooks, EachBuildPreloadsIntoTheHolderItsPageGets) {
    test::TemporarySettings settings;
    QTemporaryDir picked;
    test::ManualTimerSource timers;
    QList<const ClassIdsObj*> pageHolders;
    StartupServices startup =
        StartupServices::standard([&](QWidget* parent, const ParaProvider& provider) {
            pageHolders.append(provider.classIds().get());
            return new QWidget(parent);
        });
    startup.askForWorkFolder = [&](QWidget*) { return std::optional<QString>(picked.path()); };
    startup.showFolder = [](const QString&) {};
    startup.timers = &timers;
    addStartupHooks(startup);
    // Held here, so that no holder's address is taken again by the next one.
    QList<std::shared_ptr<ClassIdsObj>> preloaded;
    const auto preload = startup.preloadBusModel;
    startup.preloadBusModel = [&](const ParaProvider& provider) {
        preloaded.append(provider.classIds());
        return preload(provider);
    };
    RestartableRoot root([startup] { return std::make_unique<MainView>(startup); });
    root.show();
    // The splash's time runs once the start-up sequence has begun; the page is made once the
    // pre-load's worker is done too.
    ASSERT_TRUE(test::waitUntil([&] { return preloaded.size() == 1; }));
    timers.advance(MainView::splashDuration);
    ASSERT_TRUE(test::waitUntil([&] { return pageHolders.size() == 1; }));
    root.restart();
    ASSERT_TRUE(test::waitUntil([&] { return preloaded.size() == 2; }));
    timers.advance(MainView::splashDuration);
    ASSERT_TRUE(test::waitUntil([&] { return pageHolders.size() == 2; }));

    ASSERT_NE(preloaded[0], nullptr);
    EXPECT_EQ(pageHolders, (QList<const ClassIdsObj*>{preloaded[0].get(), preloaded[1].get()}));
    EXPECT_NE(preloaded[0], preloaded[1]) << "a restart loads the model anew";
}

TEST(StartupHooks, TheFirstStartInstallationRunsOnceAtTheStartOfAnEmptyHome) {
    test::TemporarySettings settings;
    QTemporaryDir picked;
    test::ManualTimerSource timers;
    PrefService::setString(QString::fromLatin1(ARXML_CONVERTER_PATH),
                           QStringLiteral("/nonexistent/canconvert"));
    // A page that paints its whole area, as the main page does.
    StartupServices startup = StartupServices::standard([](QWidget* parent, const ParaProvider&) {
        auto* page = new QWidget(parent);
        page->setAutoFillBackground(true);
        return page;
    });
    startup.askForWorkFolder = [&](QWidget*) { return std::optional<QString>(picked.path()); };
    startup.showFolder = [](const QString&) {};
    startup.timers = &timers;
    addStartupHooks(startup);
    RestartableRoot root([startup] { return std::make_unique<MainView>(startup); });
    root.resize(1280, 800);
    root.show();
    QCoreApplication::processEvents();

    EXPECT_EQ(PrefService::getString(FirstStartInstallation::SW_VERSION_STR),
              QStringLiteral("1.4.23"));
    SnackBar* notice = SnackBar::current(&root);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->atTop());
    // The notice names the settings to fill in, not the paths looked for.
    const QString text = notice->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Not found: ARXML converter, ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(", Seed/Key program. ")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("Set them under Tools on the settings page.")));
    EXPECT_FALSE(text.contains(QStringLiteral("/nonexistent/canconvert")));
    EXPECT_FALSE(text.contains(QStringLiteral("testSeedKey.exe")));

    // The main page replaces the splash, and the demo database's import starts the interface
    // again: the notice is still drawn, over the new interface, and no second one is shown.
    timers.advance(MainView::splashDuration);
    QSignalSpy rebuilt(&root, &RestartableRoot::rebuilt);
    root.restart();
    ASSERT_TRUE(rebuilt.wait(30'000));
    QCoreApplication::processEvents();
    timers.advance(MainView::splashDuration);
    QCoreApplication::processEvents();
    ASSERT_EQ(SnackBar::shown(&root), QList<SnackBar*>{notice});
    const QPoint insideItsFrame = notice->geometry().topLeft() + QPoint(8, 3);
    EXPECT_EQ(root.grab().toImage().pixelColor(insideItsFrame), QColor(SnackBar::infoColour));

    // It stays until its "ok" is pressed, and the next start of the same version installs
    // nothing.
    timers.advance(std::chrono::minutes(10));
    EXPECT_EQ(SnackBar::current(&root), notice);
    notice->actionButton()->click();
    EXPECT_EQ(SnackBar::current(&root), nullptr);
    root.restart();
    ASSERT_TRUE(rebuilt.wait(30'000));
    QCoreApplication::processEvents();
    EXPECT_EQ(SnackBar::current(&root), nullptr);
}

class SplashResetTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto adopted = WorkFolders::adoptPickedFolder(home.path());
        ASSERT_TRUE(adopted);
        workFolder = *adopted;
        WorkFolders::prepareDataFolders(workFolder);
        root = std::make_unique<RestartableRoot>([this] {
            ++builds;
            return std::make_unique<SplashBuild>(
                [](QWidget* splash) { ResetWaitDialog::resetAndRestart(splash, 0); });
        });
        root->show();
        QCoreApplication::processEvents();
    }

    QLabel* title() const { return static_cast<SplashBuild*>(root->content())->title(); }

    test::TemporarySettings settings;
    QTemporaryDir home;
    QString workFolder;
    int builds = 0;
    std::unique_ptr<RestartableRoot> root;
};

TEST_F(SplashResetTest, ADoubleClickOnTheTitleAsksFirstAndCancelKeepsEverything) {
    answerNextQuestion(QStringLiteral("Cancel"));
    QTest::mouseDClick(title(), Qt::LeftButton);
    // The reset starts by showing its progress; with no wait it would run at the next events.
    EXPECT_EQ(root->findChild<QDialog*>(QStringLiteral("resetProgress")), nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(QDir(workFolder).exists());
    EXPECT_FALSE(PrefService::getKeys().isEmpty());
    EXPECT_EQ(builds, 1);
}

TEST_F(SplashResetTest, ADoubleClickOnTheTitleThenOkResetsAndRestarts) {
    QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
    answerNextQuestion(QStringLiteral("Ok"));
    QTest::mouseDClick(title(), Qt::LeftButton);
    ASSERT_TRUE(rebuilt.count() == 1 || rebuilt.wait(30'000));
    EXPECT_FALSE(QDir(workFolder).exists());
    EXPECT_TRUE(QDir(home.path()).exists());
    EXPECT_TRUE(PrefService::getKeys().isEmpty());
    EXPECT_EQ(builds, 2);
}

TEST(StartupHooks, TheResetQuestionOutlivesTheSplashThatOpenedIt) {
    test::TemporarySettings settings;
    QTemporaryDir home;
    const auto workFolder = WorkFolders::adoptPickedFolder(home.path());
    ASSERT_TRUE(workFolder);
    test::ManualTimerSource timers;
    StartupServices startup = StartupServices::standard(
        [](QWidget* parent, const ParaProvider&) { return new QWidget(parent); });
    startup.timers = &timers;
    // After the reset the next start asks for a work folder: the user refuses here.
    startup.askForWorkFolder = [](QWidget*) { return std::optional<QString>(); };
    startup.openResetDialog = [](QWidget* window) { ResetWaitDialog::resetAndRestart(window, 0); };
    RestartableRoot root([startup] { return std::make_unique<MainView>(startup); });
    root.show();
    QCoreApplication::processEvents();
    auto* view = static_cast<MainView*>(root.content());
    auto* splash = qobject_cast<SplashBuild*>(view->page());
    ASSERT_NE(splash, nullptr);

    QSignalSpy rebuilt(&root, &RestartableRoot::rebuilt);
    // The splash's time runs out while the question is open.
    answerNextQuestion(QStringLiteral("Ok"), [&] { timers.advance(MainView::splashDuration); });
    QTest::mouseDClick(splash->title(), Qt::LeftButton);
    ASSERT_TRUE(rebuilt.count() == 1 || rebuilt.wait(30'000));
    EXPECT_FALSE(QDir(*workFolder).exists());
    EXPECT_TRUE(PrefService::getKeys().isEmpty());
}

} // namespace
} // namespace velmar
