// The application as its main() composes it (splash, bus-model pre-load with its card model, the
// main page with the trace recording and the settings imports that outlive it), restarted again
// and again while the test box streams frames at a high rate over TCP, every thread of the global
// pool is taken by short jobs, and settings files are dropped in between: the app bar's "restart
// application" (a hard restart: the box is reset first), soft restarts, and at last the window's
// close, all with the bus streaming. Every restart builds a new page that greets the box and shows
// its frames, and nothing attaches a continuation to a future (in Qt 6.4 one attached to a future
// that a worker is finishing may run twice and crash). Run in a sanitized build, a fault on the
// way stops the test.
#include "boxlink/box_link_keys.h"
#include "boxlink/relay_keys.h"
#include "busdb/busdb_keys.h"
#include "cards/ui/shared_filter_text.h"
#include "mainwindow/file_drop_handler.h"
#include "mainwindow/ui/application_startup.h"
#include "mainwindow/ui/my_home_page.h"
#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "shell/ui/main_view.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/text_message_box.h"
#include "support/application_window.h"
#include "support/box_process.h"
#include "support/busy_global_pool.h"
#include "support/continuation_watch.h"
#include "support/fake_box_context.h"
#include "support/free_port.h"
#include "support/manual_timer_source.h"
#include "support/plot_slot_settings.h"
#include "support/scripted_import_dialogs.h"
#include "support/temporary_settings.h"
#include "support/wait_until.h"

#include "../mainwindow/application_page_setup.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFuture>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace velmar {
namespace {

using namespace std::chrono_literals;

// The test box's rate: a CAN bus at 1 Mbit/s carries some 8,000 frames a second; twice as many
// keep the window's thread as loaded as it ever is.
constexpr int FRAMES_A_SECOND = 20000;
constexpr int RESTARTS = 24;

class RestartsUnderLoad : public ::testing::Test {
protected:
    void SetUp() override {
        PrefService::setString(QLatin1String(LOCAL_SERVER_PORT), QString::number(freePort()));
        // No database yet: the first page imports the demo database and restarts, as at a
        // first start.
        PrefService::setString(QLatin1String(APPL_WORK_LOCAL_PATH), work.path());
        boxPort = freePort();
        ASSERT_TRUE(box.start(
            {QStringLiteral("tcp"), QString::number(boxPort), QString::number(FRAMES_A_SECOND)}));
        PrefService::setBool(keys::autoconnectBo, true);
        PrefService::setInt(keys::CONNECTION_TYPE, 1);
        PrefService::setString(keys::VALIDE_IP_PREF_TAG, QStringLiteral("127.0.0.1"));
    }

    // The window as the program builds it: each build a main view behind the theme's wrapper.
    void startWindow() {
        root = test::showApplicationWindow(applicationStartup(
            test::applicationPageSetup(dialogs, context, timers, filterText, boxPort)));
    }

    // The page that the window shows once its splash has had its time and its read is done,
    // with the box greeted and its frames reaching the trace; null when that never comes. A page
    // that restarts on its own (the first start's demo import) is followed to the next.
    MyHomePage* streamingPage() {
        QPointer<MainView> splashTimed;
        QPointer<MyHomePage> page;
        if (!test::waitUntil([&] {
                MainView* view = test::mainViewOf(*root);
                if (!view || !view->startupDone())
                    return false;
                if (splashTimed != view) {
                    splashTimed = view;
                    timers.advance(MainView::splashDuration);
                }
                page = qobject_cast<MyHomePage*>(view->page());
                return page && page->state().boxGreeted();
            }))
            return nullptr;
        int frames = 0;
        const QMetaObject::Connection counting = QObject::connect(
            &page->state(), &MyHomePageState::liveFrame, page, [&frames] { ++frames; });
        const bool streaming = test::waitUntil([&] { return !page || frames >= 100; });
        QObject::disconnect(counting);
        return streaming ? page.data() : nullptr;
    }

    // Drops a settings file on the page and closes the summary it tells; false when none came.
    bool importDroppedSettings(MyHomePage& page, int round) {
        const QString path = work.filePath(QStringLiteral("layout%1.json").arg(round));
        if (!test::writePlotSlotSettings(path, 3000))
            return false;
        page.dropHandler().onFilesDropped({path});
        TextMessageBox* summary = nullptr;
        if (!test::waitUntil([&] {
                summary = root->findChild<TextMessageBox*>(QStringLiteral("settingsImportSummary"));
                return summary && summary->isVisible();
            }))
            return false;
        summary->accept();
        delete summary;
        return true;
    }

    // The app bar's button asks for a hard restart: a changed layout is saved (or 2 s pass), the
    // box is told to reset, and 1 s later the page is built anew.
    void pressRestart(MyHomePage& page) {
        auto* button = page.findChild<QAbstractButton*>(QStringLiteral("restart"));
        ASSERT_NE(button, nullptr);
        button->click();
        timers.advance(2s);
        timers.advance(1s);
    }

    test::TemporarySettings settings;
    QTemporaryDir work;
    test::ScriptedImportDialogs dialogs;
    test::FakeBoxLinkContext context;
    test::ManualTimerSource timers;
    SharedFilterText filterText;
    test::BoxProcess box{QStringLiteral(BOX_PROCESS)};
    quint16 boxPort = 0;
    std::unique_ptr<RestartableRoot> root;
};

TEST_F(RestartsUnderLoad, EveryRestartBuildsAPageThatStreamsAndNothingWaitsOnAContinuation) {
    {
        // The watch sees a continuation attached.
        test::ContinuationWatch probe;
        QtFuture::makeReadyFuture().then([] {});
        ASSERT_EQ(probe.attached(), 1);
    }
    test::ContinuationWatch watch;
    test::BusyGlobalPool busyPool;
    startWindow();
    MyHomePage* page = streamingPage();
    ASSERT_NE(page, nullptr) << "the first page";

    for (int round = 1; round <= RESTARTS; ++round) {
        SCOPED_TRACE(round);
        if (round % 2 == 1)
            ASSERT_TRUE(importDroppedSettings(*page, round));
        QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
        const QPointer<MyHomePage> before = page;
        if (round % 3 == 0)
            page->state().restartAppl(false);
        else
            pressRestart(*page);
        ASSERT_TRUE(test::waitUntil([&] { return !rebuilt.isEmpty(); }));
        EXPECT_TRUE(before.isNull()) << "the page before is gone";
        page = streamingPage();
        ASSERT_NE(page, nullptr);
    }
    EXPECT_EQ(PrefService::getString(QStringLiteral("CAN Variantchannel0SET_PLOT_ELEMENTS2999")),
              test::plotSlotValue(2999))
        << "the imports' settings are stored";

    QSignalSpy closing(root.get(), &RestartableRoot::closing);
    root->close();
    EXPECT_EQ(closing.count(), 1);
    root.reset();
    EXPECT_EQ(watch.attached(), 0) << watch.describe().toStdString();
}

} // namespace
} // namespace velmar
