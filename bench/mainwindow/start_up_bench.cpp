// Start-up and theme switch of the real application on the offscreen platform (or the one
// QT_QPA_PLATFORM names, for a start under a real X server): the time from the
// process start until the main page shows the card header "<name>: <n> messages" with its card
// area, the time of the pre-load of the bus model beside the splash and its processor time (the
// process's less the user-interface thread's, which draws the splash meanwhile; a busy machine
// does not stretch it as it stretches the clock), the peak resident memory then, and the time of
// two theme switches (there and back), by the clock and in CPU time of the user-interface thread.
// It runs the demo database and a generated database of ten-signal messages, each imported once in
// a process of its own and then started in a fresh process, as a user would; given a number of
// extra keys, each is started again with that many more plot slots stored (as an import of a
// large layout leaves them), each slot a key of its own that every start reads.
//
// Usage: bench_mainwindow_start_up [messages of the generated database, default 8000]
//                                  [extra stored plot slots, default none]
#include "busdb/dbc_import_flow.h"
#include "busdb/import_keys.h"
#include "cards/ui/messages_page_card.h"
#include "cards/ui/shared_filter_text.h"
#include "diagnostics/secondary_windows.h"
#include "mainwindow/home_page_keys.h"
#include "mainwindow/ui/action_bar_widget.h"
#include "mainwindow/ui/application_startup.h"
#include "mainwindow/ui/my_home_page.h"
#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "shell/ui/main_view.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/start_up_wid.h"
#include "shell/work_folders.h"
#include "support/demo_database.h"
#include "support/scripted_import_dialogs.h"

#include "../support/generated_dbc.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <chrono>
#include <ctime>
#include <optional>

#include <pthread.h>
#include <unistd.h>

using namespace velmar;

namespace {

const auto processStart = std::chrono::steady_clock::now();

// The processor time of a clock (the process's, a thread's), in milliseconds.
double processorMs(clockid_t clock) {
    timespec time{};
    clock_gettime(clock, &time);
    return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
}

// The processor time of the process less that of the calling thread's clock `thread`.
double processorMsBeside(clockid_t thread) {
    return processorMs(CLOCK_PROCESS_CPUTIME_ID) - processorMs(thread);
}

double msSinceStart() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                     processStart)
        .count();
}

// A size of this process's status ("VmHWM" the peak resident set, "VmRSS" the current one), in MB.
double residentMb(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// How long the start-up's pre-load of the bus model and its card model took (it runs beside the
// splash).
double readMs = 0;
double readProcessorMs = 0;

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Stores the database into the database folder of the work folder `folder`, where every start
// looks for it, and selects it. The page subscribes to a relay server nobody runs, so that it
// starts its cards without a box.
int importDatabase(const QString& folder, int messages) {
    PrefService::init();
    QDir().mkpath(folder);
    PrefService::setString(QLatin1String(APPL_WORK_LOCAL_PATH), folder);
    WorkFolders::prepareDataFolders(folder);
    PrefService::setString(QLatin1String(home_keys::LOCAL_SERVER_VARIANT),
                           QStringLiteral("Subscribe"));
    PrefService::setString(QStringLiteral("_controllerLocalServerPort"),
                           QString::number(freePort()));
    const QString dbcPath = folder + QStringLiteral("/Generated%1.dbc").arg(messages);
    if (messages > 0) {
        QFile dbc(dbcPath);
        if (!dbc.open(QIODevice::WriteOnly) ||
            dbc.write(bench::generatedDbc(messages).toUtf8()) < 0)
            return 1;
    }
    test::ScriptedImportDialogs dialogs;
    const QString problem = test::runDbcImport(
        dialogs,
        [&](DbcImportFlow& flow) {
            if (messages > 0)
                flow.parse_dbc(dbcPath);
            else
                flow.importAsset(QLatin1String(DEMO_CAN_ASSET));
        },
        600000);
    if (!problem.isEmpty()) {
        out() << problem << ": " << dialogs.messages.join('\n') << Qt::endl;
        return 1;
    }
    PrefService::flush();
    return 0;
}

// Stores `count` plot slots of numbers from 100,000 up beside what the settings hold.
int addStoredSlots(int count) {
    PrefService::init();
    QList<std::pair<QString, QVariant>> stored;
    stored.reserve(count);
    for (int i = 0; i < count; ++i)
        stored.append({QStringLiteral("CAN Variantchannel0SET_PLOT_ELEMENTS%1").arg(100'000 + i),
                       QStringLiteral("Message_%1/0;1;2").arg(i % 500)});
    PrefService::setDefaultValues(stored);
    return PrefService::flush() ? 0 : 1;
}

// The application as its main() composes it, in a root of the usual size.
std::unique_ptr<RestartableRoot> startApplication(SharedFilterText& filter,
                                                  SecondaryWindows& windows) {
    HomePageSetup pageSetup;
    pageSetup.windows = &windows;
    pageSetup.filterText = &filter;
    StartupServices startup = applicationStartup(std::move(pageSetup));
    startup.askForWorkFolder = [](QWidget*) { return std::optional<QString>(); };
    startup.preloadBusModel = [preload = startup.preloadBusModel](const ParaProvider& provider) {
        const double before = msSinceStart();
        clockid_t interfaceThread{};
        pthread_getcpuclockid(pthread_self(), &interfaceThread);
        const double processorBefore = processorMsBeside(interfaceThread);
        // The page waits for this job, so the time is written before the page is shown.
        return [load = preload(provider), before, interfaceThread, processorBefore] {
            load();
            readMs += msSinceStart() - before;
            readProcessorMs += processorMsBeside(interfaceThread) - processorBefore;
        };
    };
    auto root = std::make_unique<RestartableRoot>(
        [startup] { return std::make_unique<StartUpWid>(std::make_unique<MainView>(startup)); });
    root->resize(1280, 900);
    root->show();
    return root;
}

// The page once it has its bus model and shows the model's card header ("<name>: <n> messages")
// and its card area.
MyHomePage* shownPage(RestartableRoot& root) {
    auto* page = root.findChild<MyHomePage*>();
    if (!page || !page->state().parameter())
        return nullptr;
    auto* database = page->findChild<QLabel*>(QStringLiteral("database"));
    auto* cards = page->findChild<MessagesPageCard*>();
    if (!database || !database->text().endsWith(QLatin1String(" messages")) || !cards ||
        !cards->isVisible())
        return nullptr;
    return page;
}

double threadCpuMs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct SwitchTime {
    double clockMs;
    double cpuMs;
};

SwitchTime switchTheme(MyHomePage& page) {
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = threadCpuMs();
    emit page.appBar()->themeToggled();
    page.window()->repaint();
    QCoreApplication::processEvents();
    return {double(timer.nsecsElapsed()) / 1e6, threadCpuMs() - cpuStart};
}

// Prints "<ms to the header> <ms of the pre-load> <processor ms meanwhile> <peak MB> <MB then>
// <theme ms> <theme ms> <theme CPU ms> <theme CPU ms> <process CPU ms to the header> <header>".
int measureStart() {
    PrefService::init();
    SharedFilterText filter;
    SecondaryWindows windows;
    auto root = startApplication(filter, windows);
    MyHomePage* page = nullptr;
    double startMs = 0;
    double startProcessorMs = 0;
    // An event loop of its own: the application's would write the settings at its end (its
    // aboutToQuit), after the page but before the time was taken.
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!(page = shownPage(*root)))
            return;
        startMs = msSinceStart();
        startProcessorMs = processorMs(CLOCK_PROCESS_CPUTIME_ID);
        loop.exit(0);
    });
    poll.start();
    QTimer::singleShot(600000, &loop, [&loop] { loop.exit(1); });
    loop.exec();
    if (!page) {
        out() << "no card header" << Qt::endl;
        return 1;
    }
    const double peakMb = residentMb("VmHWM");
    const double residentNowMb = residentMb("VmRSS");
    const QString header = page->findChild<QLabel*>(QStringLiteral("database"))->text();
    const SwitchTime there = switchTheme(*page);
    const SwitchTime back = switchTheme(*page);
    out() << startMs << ' ' << readMs << ' ' << readProcessorMs << ' ' << peakMb << ' '
          << residentNowMb << ' ' << there.clockMs << ' ' << back.clockMs << ' ' << there.cpuMs
          << ' ' << back.cpuMs << ' ' << startProcessorMs << ' ' << header << Qt::endl;
    // Leaves at once: closing the window would ask whether to close. A write of the settings
    // under way ends first, lest its lock file be left to hold the next start's writes.
    PrefService::awaitWrite();
    _exit(0);
}

// Runs this program with `arguments`; its last line of output, or nothing when it failed.
std::optional<QString> runSelf(const QStringList& arguments) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    const QString output = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        out() << QStringLiteral("%1 failed: ").arg(arguments.join(' ')) << output << Qt::endl;
        return std::nullopt;
    }
    return output.section('\n', -1);
}

// Starts the application in a fresh process and prints its row, headed `extra`.
bool measureStartRow(const QString& extra) {
    const std::optional<QString> started = runSelf({QStringLiteral("--start")});
    const QStringList fields = started.value_or(QString()).split(' ');
    if (fields.size() < 11)
        return false;
    const auto number = [&](int field, int width) {
        return QStringLiteral("%1").arg(fields[field].toDouble(), width, 'f', 0);
    };
    out() << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8, %9 %10, %11")
                 .arg(fields.mid(10).join(' ') + extra, -40)
                 .arg(number(0, 8), number(9, 9), number(1, 10), number(2, 10), number(3, 9),
                      number(4, 12), number(5, 10), number(6, 0))
                 .arg(number(7, 14), number(8, 0))
          << Qt::endl;
    return true;
}

int measureBoth(int messages, int extraSlots) {
    out() << "database                                 start ms  (its cpu)  (reading)  (its cpu)   "
             "peak MB  (at header)   theme ms (there, back)  theme CPU ms"
          << Qt::endl;
    for (const int count : {0, messages}) {
        // Each database in a home of its own: settings, key file and work folder.
        QTemporaryDir home;
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
        const QString work = home.path() + QStringLiteral("/work");
        if (!runSelf({QStringLiteral("--import"), work, QString::number(count)}) ||
            !measureStartRow({}))
            return 1;
        if (extraSlots > 0 &&
            (!runSelf({QStringLiteral("--add-slots"), QString::number(extraSlots)}) ||
             !measureStartRow(QStringLiteral(" +%1 slots").arg(extraSlots))))
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmar"));
    QApplication::setApplicationName(QStringLiteral("velmar"));
    const QStringList arguments = QApplication::arguments();
    if (arguments.value(1) == QLatin1String("--import"))
        return importDatabase(arguments.value(2), arguments.value(3).toInt());
    if (arguments.value(1) == QLatin1String("--add-slots"))
        return addStoredSlots(arguments.value(2).toInt());
    if (arguments.value(1) == QLatin1String("--start"))
        return measureStart();
    return measureBoth(arguments.size() > 1 ? arguments.value(1).toInt() : 8000,
                       arguments.value(2).toInt());
}
