// The restart soak: the application as its main() composes it, in its own home folder, on the
// test box streaming over TCP, restarted again and again for minutes, with a settings file of
// 3,000 plot slots dropped before each restart and every thread of the global pool taken by
// short jobs. Two of three restarts come from the app bar's "restart application" (hard: the box
// is told to reset first), the third is soft. After each restart, once the new page has greeted
// the box and shows its frames, it prints the window thread's longest block since the restart
// began, the process's threads, open descriptors, resident memory and heap in use, and at the end
// the range of each. Time runs on the system's clocks, on whatever platform QT_QPA_PLATFORM names
// (xcb under an X server by default).
//
// Usage: restart_soak [restarts (200)] [seconds at most (3600)] [frames a second (20000)]
//                     [trace buffer in MB (the program's own: half the free memory)]
// A trace buffer smaller than the trace of the whole soak shows the memory that stays after the
// restarts once the trace has filled it.
// Exit status 0 when every restart built a streaming page, 1 when one did not within a minute,
// or when the descriptors or threads went on growing (more than 32 descriptors or 16 threads
// beyond those after the first restart), 2 on bad arguments.
#include "boxlink/appl_port.h"
#include "boxlink/box_link_keys.h"
#include "boxlink/com_port_detection.h"
#include "boxlink/relay_keys.h"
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
#include "support/free_port.h"
#include "support/plot_slot_settings.h"
#include "support/wait_until.h"
#include "trace/trace_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

#include <malloc.h>
#include <unistd.h>

using namespace velmar;
using namespace std::chrono_literals;

namespace {

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

// The longest time the window's thread did not come back to its event loop: a 5 ms timer on that
// thread measures how late each of its ticks comes.
class LongestBlock : public QObject {
public:
    LongestBlock() {
        _tick.setTimerType(Qt::PreciseTimer);
        _tick.setInterval(TICK_MS);
        QObject::connect(&_tick, &QTimer::timeout, this, [this] {
            _longestMs = std::max(_longestMs, _sinceTick.restart() - TICK_MS);
        });
        _sinceTick.start();
        _tick.start();
    }
    // The longest block since the last take, in milliseconds.
    qint64 take() { return std::exchange(_longestMs, 0); }

private:
    static constexpr qint64 TICK_MS = 5;
    QTimer _tick;
    QElapsedTimer _sinceTick;
    qint64 _longestMs = 0;
};

struct ProcessFigures {
    int threads = 0;
    int descriptors = 0;
    double residentMb = 0;
    // What the program holds of the heap, all threads' arenas and mapped blocks together: a leak
    // grows it, memory a thread's arena keeps after a burst grows only the resident memory.
    double heapMb = 0;
};

ProcessFigures processFigures() {
    ProcessFigures figures;
    figures.threads = int(QDir(QStringLiteral("/proc/self/task"))
                              .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                              .size());
    figures.descriptors = int(QDir(QStringLiteral("/proc/self/fd"))
                                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                                  .size());
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> pages = statm.readAll().split(' ');
        if (pages.size() > 1)
            figures.residentMb = pages[1].toDouble() * double(::sysconf(_SC_PAGESIZE)) / 1048576.0;
    }
    const struct mallinfo2 heap = ::mallinfo2();
    figures.heapMb = double(heap.uordblks + heap.hblkhd) / 1048576.0;
    return figures;
}

struct Range {
    double least = std::numeric_limits<double>::max();
    double most = std::numeric_limits<double>::lowest();
    void add(double value) {
        least = std::min(least, value);
        most = std::max(most, value);
    }
};

class Soak {
public:
    Soak(const QString& home, int framesPerSecond) : _home(home) {
        PrefService::setString(QLatin1String(APPL_WORK_LOCAL_PATH), home);
        PrefService::setString(QLatin1String(LOCAL_SERVER_PORT), QString::number(freePort()));
        PrefService::setBool(keys::autoconnectBo, true);
        PrefService::setInt(keys::CONNECTION_TYPE, 1);
        PrefService::setString(keys::VALIDE_IP_PREF_TAG, QStringLiteral("127.0.0.1"));
        _boxPort = freePort();
        _boxStarted = _box.start(
            {QStringLiteral("tcp"), QString::number(_boxPort), QString::number(framesPerSecond)});
    }

    bool boxStarted() const { return _boxStarted; }

    void startWindow() {
        HomePageSetup page;
        page.filterText = &_filterText;
        page.preparePort = [port = _boxPort](ApplPort& applPort) {
            applPort.setSerialDetection([] { return QList<USB_INFO>{}; });
            applPort.setBoxTcpPort(port);
        };
        page.confirmClose = [](QWidget*, const QString&) { return true; };
        _root = test::showApplicationWindow(applicationStartup(std::move(page)));
    }

    // The page the window shows once its box has greeted it and its frames reach the trace; a
    // page that restarts on its own (the first start's demo import) is followed to the next.
    MyHomePage* streamingPage() {
        QPointer<MyHomePage> page;
        if (!test::waitUntil(
                [&] {
                    MainView* view = test::mainViewOf(*_root);
                    page = view ? qobject_cast<MyHomePage*>(view->page()) : nullptr;
                    return page && page->state().boxGreeted();
                },
                60s))
            return nullptr;
        int frames = 0;
        const QMetaObject::Connection counting = QObject::connect(
            &page->state(), &MyHomePageState::liveFrame, page, [&frames] { ++frames; });
        const bool streaming = test::waitUntil([&] { return !page || frames >= 100; }, 60s);
        QObject::disconnect(counting);
        return streaming ? page.data() : nullptr;
    }

    bool importDroppedSettings(MyHomePage& page, int round) {
        const QString path = QDir(_home).filePath(QStringLiteral("layout%1.json").arg(round));
        if (!test::writePlotSlotSettings(path, 3000))
            return false;
        page.dropHandler().onFilesDropped({path});
        QPointer<TextMessageBox> summary;
        if (!test::waitUntil(
                [&] {
                    summary =
                        _root->findChild<TextMessageBox*>(QStringLiteral("settingsImportSummary"));
                    return summary && summary->isVisible();
                },
                60s))
            return false;
        summary->accept();
        delete summary;
        QFile::remove(path);
        return true;
    }

    // Returns whether the window was rebuilt.
    bool restart(MyHomePage& page, bool hard) {
        bool rebuilt = false;
        const QMetaObject::Connection watching = QObject::connect(
            _root.get(), &RestartableRoot::rebuilt, [&rebuilt] { rebuilt = true; });
        if (hard) {
            if (auto* button = page.findChild<QAbstractButton*>(QStringLiteral("restart")))
                button->click();
        } else {
            page.state().restartAppl(false);
        }
        const bool done = test::waitUntil([&] { return rebuilt; }, 60s);
        QObject::disconnect(watching);
        return done;
    }

    void close() {
        _root->closeUnattended();
        _root.reset();
    }

private:
    QString _home;
    SharedFilterText _filterText;
    test::BoxProcess _box{QStringLiteral(BOX_PROCESS)};
    quint16 _boxPort = 0;
    bool _boxStarted = false;
    std::unique_ptr<RestartableRoot> _root;
};

std::optional<int> argument(const QStringList& arguments, int index, int fallback) {
    if (arguments.size() <= index)
        return fallback;
    bool ok = false;
    const int value = arguments[index].toInt(&ok);
    return ok && value > 0 ? std::optional<int>(value) : std::nullopt;
}

int runSoak(int restarts, int seconds, int framesPerSecond, const QString& home) {
    Soak soak(home, framesPerSecond);
    if (!soak.boxStarted()) {
        out() << "the test box did not start" << Qt::endl;
        return 1;
    }
    test::BusyGlobalPool busyPool;
    LongestBlock block;
    QElapsedTimer clock;
    clock.start();
    soak.startWindow();
    MyHomePage* page = soak.streamingPage();
    if (!page) {
        out() << "the first page never streamed" << Qt::endl;
        return 1;
    }
    out() << "first page streaming after " << clock.elapsed() << " ms, longest block "
          << block.take() << " ms" << Qt::endl;
    out() << "restart\tkind\tpage after ms\tlongest block ms\tthreads\tdescriptors\tRSS MB\theap MB"
          << Qt::endl;
    Range blocks, threads, descriptors, resident, heap;
    std::optional<ProcessFigures> afterFirst;
    int done = 0;
    for (int round = 1; round <= restarts && clock.elapsed() < seconds * 1000LL; ++round) {
        if (!soak.importDroppedSettings(*page, round)) {
            out() << "restart " << round << ": the import's summary never came" << Qt::endl;
            return 1;
        }
        const bool hard = round % 3 != 0;
        QElapsedTimer restartClock;
        restartClock.start();
        block.take();
        if (!soak.restart(*page, hard) || !(page = soak.streamingPage())) {
            out() << "restart " << round << ": no streaming page within a minute" << Qt::endl;
            return 1;
        }
        const qint64 longest = block.take();
        const ProcessFigures figures = processFigures();
        if (!afterFirst)
            afterFirst = figures;
        blocks.add(double(longest));
        threads.add(figures.threads);
        descriptors.add(figures.descriptors);
        resident.add(figures.residentMb);
        heap.add(figures.heapMb);
        out() << round << '\t' << (hard ? "hard" : "soft") << '\t' << restartClock.elapsed() << '\t'
              << longest << '\t' << figures.threads << '\t' << figures.descriptors << '\t'
              << QString::number(figures.residentMb, 'f', 1) << '\t'
              << QString::number(figures.heapMb, 'f', 1) << Qt::endl;
        done = round;
    }
    soak.close();
    out() << done << " restarts in " << clock.elapsed() / 1000 << " s at " << framesPerSecond
          << " frames a second" << Qt::endl
          << "longest block ms: " << blocks.least << " to " << blocks.most << Qt::endl
          << "threads: " << threads.least << " to " << threads.most << Qt::endl
          << "descriptors: " << descriptors.least << " to " << descriptors.most << Qt::endl
          << "RSS MB: " << QString::number(resident.least, 'f', 1) << " to "
          << QString::number(resident.most, 'f', 1) << Qt::endl
          << "heap MB: " << QString::number(heap.least, 'f', 1) << " to "
          << QString::number(heap.most, 'f', 1) << Qt::endl;
    if (afterFirst && (descriptors.most > afterFirst->descriptors + 32 ||
                       threads.most > afterFirst->threads + 16)) {
        out() << "the descriptors or threads went on growing" << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    // The soak's own home, so that the user's settings and work folder stay untouched.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        ::setenv(variable, QDir(home.path()).filePath(QString::fromLatin1(variable)).toLocal8Bit(),
                 1);
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmar"));
    QApplication::setApplicationName(QStringLiteral("velmar"));
    const QStringList arguments = QApplication::arguments();
    const auto restarts = argument(arguments, 1, 200);
    const auto seconds = argument(arguments, 2, 3600);
    const auto framesPerSecond = argument(arguments, 3, 20000);
    const auto traceMegabytes = argument(arguments, 4, 0);
    if (!restarts || !seconds || !framesPerSecond || !traceMegabytes) {
        std::fputs("usage: restart_soak [restarts] [seconds at most] [frames a second] "
                   "[trace buffer in MB]\n",
                   stderr);
        return 2;
    }
    PrefService::init();
    if (*traceMegabytes > 0)
        PrefService::setDouble(MEMORY_PREF_TAG, *traceMegabytes * 1024.0 * 1024.0);
    const QString work = QDir(home.path()).filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    return runSoak(*restarts, *seconds, *framesPerSecond, work);
}
