/*
 * Drives a main window from its splash to its home page with the outside services replaced by
 * scripted ones. A test builds the view from a set of service callbacks, lets the event loop run
 * the queued part of the start, then moves a manual clock or releases a held database read and
 * checks which page is in place. Settings go through a static service, so temporary settings are
 * set up before the view, along with the scripted services that its callbacks point into. The page
 * swap needs two things, the splash time being over and the read being done, and the later tests
 * vary which comes last.
 */
#include "busdb/class_ids_obj.h"
#include "shell/licence_registry.h"
#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "shell/ui/main_view.h"
#include "shell/ui/splash_build.h"
#include "support/manual_timer_source.h"
#include "support/paint_counter.h"
#include "support/temporary_settings.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

using namespace velmar;

namespace {

// Start-up services that record what the sequence asks for, on a clock the test moves.
struct ScriptedStartup {
    // Empty stands for a user who closes the dialog without choosing; set it before the event loop
    // runs the start.
    std::optional<QString> pickedFolder;
    int folderQuestions = 0;
    QStringList shownFolders;
    test::ManualTimerSource timers;
    QStringList hooks; // the hooks in the order they ran

    // The callbacks capture this object and the timers are passed by address, so it must stay in
    // place and outlive any view built from them. Declaring it before the view gives that order.
    StartupServices services() {
        StartupServices services;
        services.askForWorkFolder = [this](QWidget*) {
            ++folderQuestions;
            return pickedFolder;
        };
        services.showFolder = [this](const QString& folder) { shownFolders << folder; };
        services.timers = &timers;
        services.makeHomePage = [](QWidget* parent, const ParaProvider&) {
            auto* page = new QWidget(parent);
            page->setObjectName(QStringLiteral("homePage"));
            return page;
        };
        services.preloadBusModel = [this](const ParaProvider&) {
            hooks << QStringLiteral("preload");
            return BusModelLoad(); // nothing to read
        };
        services.installFirstStart = [this](QWidget*) {
            // Looked up at the moment the hook runs, so the recorded word tells whether the local
            // folder was already on disk. An unset preference becomes an empty path, which is no
            // directory, and is recorded as "install early".
            const bool foldersReady =
                QFileInfo(
                    PrefService::getString(QString::fromLatin1(APPL_LOCALPATH)).value_or(QString()))
                    .isDir();
            hooks << (foldersReady ? QStringLiteral("install") : QStringLiteral("install early"));
        };
        return services;
    }
};

// A bus-database read that goes on, on its worker, until the test finishes it. A user-interface
// thread that waited for it would never give the test its answer: a watchdog then ends the read
// after a while, and answer() says so.
class HeldRead {
public:
    // The watchdog is joined first because it uses this object's members. The release then frees a
    // worker still blocked in the read, also when a failed assertion left the test early.
    ~HeldRead() {
        answer();
        finish();
    }
    // The read; once finished it runs `then` on its worker.
    BusModelLoad start(std::function<void()> then = {}) {
        // The callable takes shared copies and not `this`, so a worker may still be running it
        // after this object is gone. The flag is set after `then`, so ran() being true means its
        // work is complete too.
        return [released = _released, ran = _ran, then = std::move(then)] {
            released.wait();
            if (then)
                then();
            *ran = true;
        };
    }
    // Call at most once: a promise hands out its future a single time and throws on a second
    // request. Without this call, answer() returns false.
    void watch() {
        _watchdog = std::thread([this, answered = _answered.get_future()] {
            if (answered.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
                _endedByTheWatchdog = true;
                finish();
            }
        });
    }
    // Whether the watchdog had to end the read.
    bool answer() {
        // The first call leaves the thread no longer joinable, so a later one, such as the
        // destructor's, skips set_value(), which would throw the second time.
        if (_watchdog.joinable()) {
            _answered.set_value();
            _watchdog.join();
        }
        // Read after the join, so the watchdog can no longer change it.
        return _endedByTheWatchdog;
    }
    // The test, the watchdog and the destructor may each get here, from different threads; a
    // promise accepts its value only once.
    void finish() {
        std::call_once(_finished, [this] { _release.set_value(); });
    }
    // The read has run to its end.
    bool ran() const { return *_ran; }

private:
    std::promise<void> _release;
    // Initialised from `_release`, so it must stay declared after it.
    std::shared_future<void> _released = _release.get_future().share();
    std::once_flag _finished;
    std::shared_ptr<std::atomic<bool>> _ran = std::make_shared<std::atomic<bool>>(false);
    std::promise<void> _answered;
    std::atomic<bool> _endedByTheWatchdog = false;
    std::thread _watchdog;
};

// The view starts its sequence from the event loop, not within its constructor, which leaves a
// test time to attach its signal spies first.
void runStartup() {
    QCoreApplication::processEvents();
}

} // namespace

TEST(MainView, FirstStartAsksForTheWorkFolderAndShowsTheHomePageAfterTheSplash) {
    test::TemporarySettings settings;
    QTemporaryDir picked;
    ScriptedStartup startup;
    startup.pickedFolder = picked.path();

    MainView view(startup.services());
    QSignalSpy shown(&view, &MainView::homePageShown);
    EXPECT_TRUE(qobject_cast<SplashBuild*>(view.page()));
    runStartup();

    const QString workFolder = picked.path() + QStringLiteral("/Velmar_data");
    EXPECT_EQ(startup.folderQuestions, 1);
    EXPECT_EQ(startup.shownFolders, QStringList{workFolder});
    EXPECT_TRUE(QFileInfo(workFolder + QStringLiteral("/localFiles/Velmar_data")).isDir());
    EXPECT_TRUE(QFileInfo(workFolder + QStringLiteral("/Diagnose_Files")).isDir());

    // The folders exist; the splash stays for its full 3 s.
    startup.timers.advance(std::chrono::milliseconds(2999));
    EXPECT_TRUE(qobject_cast<SplashBuild*>(view.page()));
    EXPECT_EQ(shown.count(), 0);

    // 2999 ms + 1 ms = 3000 ms: the swap happens exactly at the limit, not before.
    startup.timers.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(view.page());
    EXPECT_EQ(view.page()->objectName(), QStringLiteral("homePage"));
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(startup.hooks, (QStringList{"preload", "install"}));
}

TEST(MainView, EachBuildRegistersOnlyTheApplicationsLicence) {
    test::TemporarySettings settings;
    // Seeded with a foreign entry: a view that added its licence to the list would leave two
    // entries, not one.
    LicenceRegistry::replaceAll({{{QStringLiteral("toolkit")}, QStringLiteral("<p>BSD</p>")}});
    ScriptedStartup startup;
    MainView view(startup.services());
    ASSERT_EQ(LicenceRegistry::entries().size(), 1);
    EXPECT_EQ(LicenceRegistry::entries().at(0).packages, QStringList{"Velmar"});
}

TEST(MainView, ExistingWorkFolderIsUsedWithoutAsking) {
    test::TemporarySettings settings;
    QTemporaryDir work;
    PrefService::setString(QString::fromLatin1(APPL_WORK_LOCAL_PATH), work.path());
    ScriptedStartup startup;

    MainView view(startup.services());
    runStartup();
    EXPECT_EQ(startup.folderQuestions, 0);
    EXPECT_TRUE(startup.shownFolders.isEmpty());
    // A stored work folder is used as it is, whereas a freshly picked one first gets its own
    // "/Velmar_data" below it.
    EXPECT_EQ(PrefService::getString(QString::fromLatin1(APPL_LOCALPATH)),
              work.path() + QStringLiteral("/localFiles/Velmar_data"));
    // The one pending timer is the splash's wait, so the start went on without a question.
    EXPECT_EQ(startup.timers.pendingCount(), 1u);
    EXPECT_EQ(startup.hooks, (QStringList{"preload", "install"}));
}

TEST(MainView, RefusingAWorkFolderCreatesNothingAndAbandonsTheStart) {
    test::TemporarySettings settings;
    ScriptedStartup startup; // the user closes the dialog without a folder

    MainView view(startup.services());
    QSignalSpy abandoned(&view, &MainView::startupAbandoned);
    runStartup();
    EXPECT_EQ(abandoned.count(), 1);
    // With no timer pending, nothing is left that could later replace the splash.
    EXPECT_EQ(startup.timers.pendingCount(), 0u);
    EXPECT_FALSE(PrefService::get(QString::fromLatin1(APPL_LOCALPATH)).isValid());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("localFiles")));
    EXPECT_TRUE(qobject_cast<SplashBuild*>(view.page()));
    EXPECT_EQ(startup.hooks, QStringList{"preload"}) << "nothing installed without a work folder";
}

TEST(MainView, TheSplashTellsWhatTheStartIsBusyWith) {
    test::TemporarySettings settings;
    QTemporaryDir work;
    PrefService::setString(QString::fromLatin1(APPL_WORK_LOCAL_PATH), work.path());
    ScriptedStartup startup;
    QStringList statuses; // the splash's status line while each hook runs
    const auto splashStatus = [](QWidget* parent) {
        auto* splash = qobject_cast<SplashBuild*>(parent);
        return splash ? splash->status() : QStringLiteral("no splash");
    };
    StartupServices services = startup.services();
    // Filled in only after construction. The hooks capture it by reference and run from the event
    // loop or the clock, when it is set; a hook called by the constructor would dereference null.
    MainView* view = nullptr;
    services.preloadBusModel = [&](const ParaProvider&) {
        statuses << splashStatus(view->page());
        return BusModelLoad(); // nothing to read
    };
    // The splash is still the current page while its successor is being made, so its status can be
    // read here.
    services.makeHomePage = [&](QWidget* parent, const ParaProvider&) {
        statuses << splashStatus(view->page());
        return new QWidget(parent);
    };
    MainView mainView(services);
    view = &mainView;
    EXPECT_EQ(splashStatus(view->page()), QString());
    runStartup();
    EXPECT_EQ(splashStatus(view->page()), QString()) << "the splash waits its 3 s in silence";
    startup.timers.advance(MainView::splashDuration);
    EXPECT_EQ(statuses, (QStringList{"Reading the bus database", "Building the main page"}));
}

TEST(MainView, TheSplashReadsBesideItsWaitAndThePageIsMadeOnceTheReadingIsDone) {
    // The reading ends while the splash waits, or after the splash's time is up.
    for (const bool endsDuringTheSplash : {true, false}) {
        SCOPED_TRACE(endsDuringTheSplash ? "ends during the splash" : "ends after its time");
        test::TemporarySettings settings;
        QTemporaryDir work;
        PrefService::setString(QString::fromLatin1(APPL_WORK_LOCAL_PATH), work.path());
        ScriptedStartup startup;
        // Declared before the view, so the view is destroyed first and the worker is released
        // afterwards.
        HeldRead read;
        StartupServices services = startup.services();
        services.preloadBusModel = [&](const ParaProvider&) { return read.start(); };
        bool readBeforePage = false;
        services.makeHomePage = [&](QWidget* parent, const ParaProvider&) {
            // Sampled while the page is being made; checked after the swap, it could no longer
            // tell which came first.
            readBeforePage = read.ran();
            return new QWidget(parent);
        };
        MainView view(services);
        runStartup();
        auto* splash = qobject_cast<SplashBuild*>(view.page());
        ASSERT_TRUE(splash);
        EXPECT_EQ(splash->status(), "Reading the bus database");

        if (endsDuringTheSplash) {
            read.finish();
            // The end of the read reaches the splash from another thread, so the test has to wait
            // for it.
            ASSERT_TRUE(test::waitUntil([&] { return splash->status().isEmpty(); }));
            EXPECT_EQ(view.page(), splash) << "the splash has its 3 s";
            startup.timers.advance(MainView::splashDuration);
        } else {
            // The splash's time is used up here, so the end of the read alone must bring the page,
            // without another move of the clock.
            startup.timers.advance(MainView::splashDuration);
            EXPECT_EQ(view.page(), splash) << "the page waits for the read";
            read.finish();
            ASSERT_TRUE(test::waitUntil([&] { return !qobject_cast<SplashBuild*>(view.page()); }));
        }
        EXPECT_TRUE(readBeforePage);
        EXPECT_FALSE(qobject_cast<SplashBuild*>(view.page()));
    }
}

TEST(MainView, TheSplashKeepsDrawingWhileALargeDatabaseIsReadAfterItsTime) {
    test::TemporarySettings settings;
    QTemporaryDir work;
    PrefService::setString(QString::fromLatin1(APPL_WORK_LOCAL_PATH), work.path());
    ScriptedStartup startup;
    HeldRead read;
    StartupServices services = startup.services();
    services.preloadBusModel = [&](const ParaProvider&) { return read.start(); };
    MainView view(services);
    view.resize(800, 800);
    view.show();
    runStartup();
    auto* splash = qobject_cast<SplashBuild*>(view.page());
    ASSERT_TRUE(splash);
    // Started before the clock moves, since that call is the one that would block if the view
    // waited for the read.
    read.watch();

    startup.timers.advance(MainView::splashDuration);
    // Kept in a variable so that the watchdog is answered before an assertion can leave the test.
    // It also guards the use of `splash`, which may be gone if the page was replaced.
    const bool splashShown = view.page() == splash;
    bool drawn = false;
    if (splashShown) { // the splash is drawn again while the read goes on
        test::PaintCounter paints(*splash);
        splash->update();
        drawn = test::waitUntil([&] { return paints.painted.value(splash) > 0; });
    }
    EXPECT_FALSE(read.answer()) << "the user-interface thread waited for the read";
    ASSERT_TRUE(splashShown);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(splash->status(), "Reading the bus database");

    read.finish();
    ASSERT_TRUE(test::waitUntil([&] { return !qobject_cast<SplashBuild*>(view.page()); }));
    EXPECT_EQ(view.page()->objectName(), QStringLiteral("homePage"));
}

TEST(MainView, ClosingTheWindowLeavesALargeDatabaseReadToItsWorker) {
    test::TemporarySettings settings;
    QTemporaryDir work;
    PrefService::setString(QString::fromLatin1(APPL_WORK_LOCAL_PATH), work.path());
    ScriptedStartup startup;
    HeldRead read;
    // Weak, so the test sees how long the holder lives without keeping it alive itself.
    std::weak_ptr<ClassIdsObj> holder;
    StartupServices services = startup.services();
    services.makeClassIds = [&] {
        auto classIds = std::make_shared<ClassIdsObj>();
        holder = classIds;
        return classIds;
    };
    services.preloadBusModel = [&](const ParaProvider& provider) {
        // The read holds the holder it writes the model into, as the real one does.
        return read.start([classIds = provider.classIds()] {
            classIds->parameter = std::make_shared<const ParameterCanObj>();
        });
    };
    auto view = std::make_unique<MainView>(services);
    runStartup();
    // Without this check, a holder that was never made would count as expired and satisfy the last
    // expectation.
    ASSERT_FALSE(holder.expired());
    read.watch();

    view.reset(); // the window is closed
    // Taken before answer(): once the watchdog ends the read, the worker may drop the holder, and
    // the result would say nothing about the closing.
    const bool holderKept = !holder.expired();
    EXPECT_FALSE(read.answer()) << "closing the window waited for the read";
    EXPECT_TRUE(holderKept) << "the read would write into a holder that is gone";

    read.finish();
    // The worker's callable owns the last reference and lets go of it some time after the release,
    // hence the wait.
    EXPECT_TRUE(test::waitUntil([&] { return holder.expired(); }))
        << "what was read is dropped once the read ends";
}
