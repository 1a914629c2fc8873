// The restart soak: the application as its main() composes it, in its own home folder, on the
// test box streaming over TCP, restarted again and again for minutes, with a settings file of
// 3,000 plot slots dropped before each restart (unless told not to) and every thread of the global
// pool taken by short jobs. Two of three restarts come from the app bar's "restart application"
// (hard: the box is told to reset first), the third is soft. Each new page, once it has greeted
// the box and shows its frames, runs for SETTLE before the next restart. Then the soak prints the
// window thread's longest block since the restart began, the process's threads, open descriptors,
// resident memory, heap in use and the part of it the trace holds, and how late the page's frames
// came: the most any of its frames lagged (the frames the rebuild left waiting come first) and
// the newest frame's lag once it had run for SETTLE (whether the page caught up). The box stamps
// its frames on the system's steady clock, so a frame's lag is its arrival at the page against its
// time at the box.
// At the end it prints the range of each, the heap's medians and its slope over the second half.
// Time runs on the system's clocks, on whatever platform QT_QPA_PLATFORM names (xcb under an X
// server by default).
//
// Usage: restart_soak [--no-imports] [restarts (200)] [seconds at most (3600)]
//                     [frames a second (20000)]
//                     [trace buffer in MB (the program's own: half the free memory)]
// A trace buffer smaller than the trace of the whole soak shows the memory that stays after the
// restarts once the trace has filled it.
// Exit status 0 when every restart built a streaming page, 1 when one did not within a minute,
// when the descriptors or threads went on growing (more than 32 descriptors or 16 threads beyond
// those after the first restart), or when the heap besides the trace went on growing over the
// second half of the restarts (more than HEAP_GROWTH_LIMIT_MB by its least-squares line, with at
// least MIN_RESTARTS_FOR_HEAP_CHECK restarts), 2 on bad arguments.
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
#include "trace/bottom_sheet_demo_state.h"
#include "trace/trace_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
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
#include <vector>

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
    // What the trace's store holds of that heap: it grows up to the trace's limit.
    double traceMb = 0;
    double heapBesidesTraceMb() const { return heapMb - traceMb; }
};

ProcessFigures processFigures(const MyHomePage& page) {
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
    if (const BottomSheetDemoState* trace = page.traceSheetState())
        figures.traceMb = double(trace->chunkStore().memoryUsed()) / 1048576.0;
    return figures;
}

qint64 steadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// How late a page's frames arrive: a frame's arrival on the steady clock against its time stamp,
// which the box takes from the same clock.
class FrameLag {
public:
    void follow(MyHomePageState& state) {
        QObject::disconnect(_following);
        _newestMs.reset();
        _mostMs = -1;
        _following = QObject::connect(
            &state, &MyHomePageState::liveFrame, &state, [this](const LiveFrame& frame) {
                const double lag = double(steadyMicros() - frame.timeStamp) / 1000.0;
                _newestMs = lag;
                _mostMs = std::max(_mostMs, lag);
            });
    }
    // In milliseconds, -1 before the page's first frame: the newest frame's lag, and the most
    // that any frame of the page lagged.
    double newestMs() const { return _newestMs.value_or(-1); }
    double mostMs() const { return _mostMs; }

private:
    QMetaObject::Connection _following;
    std::optional<double> _newestMs;
    double _mostMs = -1;
};

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The least-squares slope of `values` against their positions.
double slope(const std::vector<double>& values) {
    const double n = double(values.size());
    if (n < 2)
        return 0;
    double sumX = 0, sumY = 0, sumXY = 0, sumXX = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        sumX += double(i);
        sumY += values[i];
        sumXY += double(i) * values[i];
        sumXX += double(i) * double(i);
    }
    return (n * sumXY - sumX * sumY) / (n * sumXX - sumX * sumX);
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
        _boxStarted = _box.start({QStringLiteral("tcp"), QString::number(_boxPort),
                                  QString::number(framesPerSecond), QStringLiteral("steady")});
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
        _lag.follow(page->state());
        int frames = 0;
        const QMetaObject::Connection counting = QObject::connect(
            &page->state(), &MyHomePageState::liveFrame, page, [&frames] { ++frames; });
        const bool streaming = test::waitUntil([&] { return !page || frames >= 100; }, 60s);
        QObject::disconnect(counting);
        return streaming ? page.data() : nullptr;
    }

    // The frames' lag on the page that streamingPage() found last.
    const FrameLag& lag() const { return _lag; }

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
    FrameLag _lag;
};

std::optional<int> argument(const QStringList& arguments, int index, int fallback) {
    if (arguments.size() <= index)
        return fallback;
    bool ok = false;
    const int value = arguments[index].toInt(&ok);
    return ok && value > 0 ? std::optional<int>(value) : std::nullopt;
}

// Each page runs this long before the next restart: a backlog of frames from the rebuild must be
// gone by then.
constexpr auto SETTLE = 3s;
// The heap besides the trace may grow this much over the second half of the restarts.
constexpr double HEAP_GROWTH_LIMIT_MB = 6;
constexpr int MIN_RESTARTS_FOR_HEAP_CHECK = 20;

struct SoakOptions {
    int restarts = 200;
    int seconds = 3600;
    int framesPerSecond = 20000;
    bool imports = true;
};

struct RoundFigures {
    ProcessFigures process;
    double mostLagMs = 0;
    double settledLagMs = 0;
};

// The figures the soak ends on; returns whether the heap besides the trace levelled off.
bool reportHeap(const std::vector<RoundFigures>& rounds) {
    std::vector<double> heap, besides;
    for (const RoundFigures& round : rounds) {
        heap.push_back(round.process.heapMb);
        besides.push_back(round.process.heapBesidesTraceMb());
    }
    const auto window = [&](const std::vector<double>& values, size_t from, size_t to) {
        return median({values.begin() + qsizetype(from), values.begin() + qsizetype(to)});
    };
    const size_t count = rounds.size();
    // The medians of 20 restarts early in the run (restarts 41-60 of 150) and of the last 20.
    const size_t span = std::max<size_t>(1, count * 2 / 15);
    const size_t earlyEnd = std::max(span, count * 2 / 5);
    out() << "median heap MB, restarts " << earlyEnd - span + 1 << '-' << earlyEnd << ": "
          << QString::number(window(heap, earlyEnd - span, earlyEnd), 'f', 1) << ", restarts "
          << count - span + 1 << '-' << count << ": "
          << QString::number(window(heap, count - span, count), 'f', 1) << Qt::endl;
    const size_t half = count / 2;
    const std::vector<double> secondHalf(besides.begin() + qsizetype(half), besides.end());
    const double perRestart = slope(secondHalf);
    const double growth = perRestart * double(secondHalf.size());
    out() << "heap besides the trace over restarts " << half + 1 << '-' << count << ": "
          << QString::number(perRestart, 'f', 3) << " MB a restart, "
          << QString::number(growth, 'f', 1) << " MB in all" << Qt::endl;
    if (count < MIN_RESTARTS_FOR_HEAP_CHECK)
        return true;
    if (growth > HEAP_GROWTH_LIMIT_MB) {
        out() << "the heap besides the trace went on growing: " << QString::number(growth, 'f', 1)
              << " MB over restarts " << half + 1 << '-' << count << ", more than "
              << HEAP_GROWTH_LIMIT_MB << " MB" << Qt::endl;
        return false;
    }
    return true;
}

int runSoak(const SoakOptions& options, const QString& home) {
    Soak soak(home, options.framesPerSecond);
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
    out() << "restart\tkind\tpage after ms\tlongest block ms\tthreads\tdescriptors\tRSS MB\theap "
             "MB\ttrace MB\tmost lag ms\tlag ms"
          << Qt::endl;
    Range blocks, threads, descriptors, resident, heap, mostLags, settledLags;
    std::vector<RoundFigures> rounds;
    for (int round = 1; round <= options.restarts && clock.elapsed() < options.seconds * 1000LL;
         ++round) {
        if (options.imports && !soak.importDroppedSettings(*page, round)) {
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
        const qint64 pageAfter = restartClock.elapsed();
        const QPointer<MyHomePage> running = page;
        const QDeadlineTimer settled(SETTLE);
        if (!test::waitUntil([&] { return !running || settled.hasExpired(); }, SETTLE + 10s) ||
            !running) {
            out() << "restart " << round << ": the page went within " << SETTLE.count() << " s"
                  << Qt::endl;
            return 1;
        }
        RoundFigures figures;
        figures.mostLagMs = soak.lag().mostMs();
        figures.settledLagMs = soak.lag().newestMs();
        const qint64 longest = block.take();
        figures.process = processFigures(*page);
        rounds.push_back(figures);
        blocks.add(double(longest));
        threads.add(figures.process.threads);
        descriptors.add(figures.process.descriptors);
        resident.add(figures.process.residentMb);
        heap.add(figures.process.heapMb);
        mostLags.add(figures.mostLagMs);
        settledLags.add(figures.settledLagMs);
        out() << round << '\t' << (hard ? "hard" : "soft") << '\t' << pageAfter << '\t' << longest
              << '\t' << figures.process.threads << '\t' << figures.process.descriptors << '\t'
              << QString::number(figures.process.residentMb, 'f', 1) << '\t'
              << QString::number(figures.process.heapMb, 'f', 1) << '\t'
              << QString::number(figures.process.traceMb, 'f', 1) << '\t'
              << QString::number(figures.mostLagMs, 'f', 0) << '\t'
              << QString::number(figures.settledLagMs, 'f', 0) << Qt::endl;
    }
    soak.close();
    out() << rounds.size() << " restarts in " << clock.elapsed() / 1000 << " s at "
          << options.framesPerSecond << " frames a second"
          << (options.imports ? ", a settings import before each" : ", without imports") << Qt::endl
          << "longest block ms: " << blocks.least << " to " << blocks.most << Qt::endl
          << "threads: " << threads.least << " to " << threads.most << Qt::endl
          << "descriptors: " << descriptors.least << " to " << descriptors.most << Qt::endl
          << "RSS MB: " << QString::number(resident.least, 'f', 1) << " to "
          << QString::number(resident.most, 'f', 1) << Qt::endl
          << "heap MB: " << QString::number(heap.least, 'f', 1) << " to "
          << QString::number(heap.most, 'f', 1) << Qt::endl
          << "most lag ms: " << QString::number(mostLags.least, 'f', 0) << " to "
          << QString::number(mostLags.most, 'f', 0) << Qt::endl
          << "lag ms after " << SETTLE.count()
          << " s: " << QString::number(settledLags.least, 'f', 0) << " to "
          << QString::number(settledLags.most, 'f', 0) << Qt::endl;
    if (rounds.empty())
        return 0;
    const bool heapLevelled = reportHeap(rounds);
    const ProcessFigures& afterFirst = rounds.front().process;
    if (descriptors.most > afterFirst.descriptors + 32 || threads.most > afterFirst.threads + 16) {
        out() << "the descriptors or threads went on growing" << Qt::endl;
        return 1;
    }
    return heapLevelled ? 0 : 1;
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
    QStringList arguments = QApplication::arguments();
    SoakOptions options;
    options.imports = !arguments.removeAll(QStringLiteral("--no-imports"));
    const auto restarts = argument(arguments, 1, options.restarts);
    const auto seconds = argument(arguments, 2, options.seconds);
    const auto framesPerSecond = argument(arguments, 3, options.framesPerSecond);
    const auto traceMegabytes = argument(arguments, 4, 0);
    if (!restarts || !seconds || !framesPerSecond || !traceMegabytes || arguments.size() > 5) {
        std::fputs("usage: restart_soak [--no-imports] [restarts] [seconds at most] "
                   "[frames a second] [trace buffer in MB]\n",
                   stderr);
        return 2;
    }
    options.restarts = *restarts;
    options.seconds = *seconds;
    options.framesPerSecond = *framesPerSecond;
    PrefService::init();
    if (*traceMegabytes > 0)
        PrefService::setDouble(MEMORY_PREF_TAG, *traceMegabytes * 1024.0 * 1024.0);
    const QString work = QDir(home.path()).filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    return runSoak(options, work);
}
