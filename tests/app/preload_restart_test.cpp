// The window as the program builds it, restarted and then closed while the splash reads the bus
// database: each view that goes leaves its read to its worker, and nothing attaches a
// continuation to the read's future (in Qt 6.4 one attached to a future that a worker is
// finishing may run twice and crash).
#include "busdb/busdb_keys.h"
#include "cards/ui/shared_filter_text.h"
#include "mainwindow/ui/application_startup.h"
#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "shell/ui/main_view.h"
#include "shell/ui/restartable_root.h"
#include "support/application_window.h"
#include "support/continuation_watch.h"
#include "support/demo_database.h"
#include "support/fake_box_context.h"
#include "support/free_port.h"
#include "support/manual_timer_source.h"
#include "support/scripted_import_dialogs.h"
#include "support/temporary_settings.h"
#include "support/wait_until.h"

#include "../mainwindow/application_page_setup.h"

#include <gtest/gtest.h>

#include <QFuture>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>

namespace velmar {
namespace {

TEST(PreloadRestart, AWindowRestartedAndClosedDuringItsReadLeavesItToItsWorker) {
    {
        // The watch sees a continuation attached.
        test::ContinuationWatch probe;
        QtFuture::makeReadyFuture().then([] {});
        ASSERT_EQ(probe.attached(), 1);
    }
    test::TemporarySettings settings;
    QTemporaryDir work;
    test::ScriptedImportDialogs dialogs;
    PrefService::setString(QLatin1String(LOCAL_SERVER_PORT), QString::number(freePort()));
    // A stored database, which each build's splash reads.
    const QString problem = test::importDemoDatabase(work, dialogs);
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();

    test::ContinuationWatch watch;
    test::FakeBoxLinkContext context;
    test::ManualTimerSource timers;
    SharedFilterText filterText;
    const quint16 boxPort = 0;
    StartupServices startup = applicationStartup(
        test::applicationPageSetup(dialogs, context, timers, filterText, boxPort));
    // Each read waits on its worker until the test lets it go on. Qt's raster engine also fills
    // and scales on the global pool, and waits for it: the splash is drawn on threads the held
    // reads leave free, also where the pool has one thread for one core.
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    pool.setMaxThreadCount(std::max(threads, 4));
    const auto restoreThreads = qScopeGuard([&pool, threads] { pool.setMaxThreadCount(threads); });
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    const auto reads = std::make_shared<std::atomic<int>>(0);
    startup.preloadBusModel = [read = startup.preloadBusModel, released,
                               reads](const ParaProvider& provider) -> BusModelLoad {
        BusModelLoad load = read(provider);
        return [load = std::move(load), released, reads] {
            ++*reads;
            released.wait();
            if (load)
                load();
        };
    };
    std::unique_ptr<RestartableRoot> root = test::showApplicationWindow(startup);
    ASSERT_TRUE(test::waitUntil([&] { return *reads == 1; }));

    const QPointer<MainView> first = test::mainViewOf(*root);
    QSignalSpy rebuilt(root.get(), &RestartableRoot::rebuilt);
    root->restart();
    ASSERT_TRUE(test::waitUntil([&] { return !rebuilt.isEmpty() && *reads == 2; }));
    EXPECT_TRUE(first.isNull()) << "the view whose read runs stays";
    const QPointer<MainView> second = test::mainViewOf(*root);
    EXPECT_TRUE(root->closeUnattended()); // as "Yes" to the splash's question
    root.reset();
    EXPECT_TRUE(second.isNull());

    release.set_value();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(watch.attached(), 0) << watch.describe().toStdString();
}

} // namespace
} // namespace velmar
