#include "shell/ui/program.h"

#include "platform/broken_pipes.h"
#include "platform/keep_awake.h"
#include "platform/termination_signals.h"
#include "shell/pref_service.h"
#include "shell/program_arguments.h"
#include "shell/ui/close_on_signal.h"
#include "shell/ui/dialog_placement.h"
#include "shell/ui/dialog_title_room.h"
#include "shell/ui/file_dialog_keys.h"
#include "shell/ui/keyboard_focus_ring.h"
#include "shell/ui/main_view.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/screen_fit.h"
#include "shell/ui/secondary_window_view.h"
#include "shell/ui/settings_write_notice.h"
#include "shell/ui/show_toast.h"
#include "shell/ui/start_up_wid.h"
#include "shell/ui/wheel_guard.h"
#include "shell/ui/window_title_fallback.h"
#include "shell/window_size.h"

#include <QApplication>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

namespace velmar {

namespace {

constexpr QSize secondaryWindowSize(1280, 720);

// Both roles build their view inside StartUpWid, so every restart applies the stored theme anew.
RestartableRoot::Builder builderFor(const ProgramRole& role, StartupServices startup,
                                    const SecondaryWindowContent& secondaryContent) {
    if (const auto* secondary = std::get_if<SecondaryWindowRole>(&role))
        return [role = *secondary, secondaryContent] {
            return std::make_unique<StartUpWid>(
                std::make_unique<SecondaryWindowView>(role, secondaryContent));
        };
    return [startup = std::move(startup)] {
        auto view = std::make_unique<MainView>(startup);
        // The user chose to end: the window's "Do you want to close?" is not asked again.
        QObject::connect(
            view.get(), &MainView::startupAbandoned, qApp, [] { QCoreApplication::exit(0); },
            Qt::QueuedConnection);
        return std::make_unique<StartUpWid>(std::move(view));
    };
}

} // namespace

int runProgram(const QStringList& arguments, StartupServices startup,
               const SecondaryWindowContent& secondaryContent) {
    ignoreBrokenPipes();
    const ProgramRole role = parseProgramArguments(arguments);
    if (const auto* error = std::get_if<ArgumentError>(&role)) {
        QTextStream(stderr) << error->message << Qt::endl;
        return argumentErrorExitCode;
    }

    // From here on a logout, a shutdown, a kill or Ctrl+C closes the window: told once the event
    // loop runs.
    const TerminationSignals endRequests;
    PrefService::init();
    const auto startupProblem = PrefService::startupProblem();
    if (startupProblem)
        QTextStream(stderr) << *startupProblem << Qt::endl;
    const KeepAwake keepAwake;
    WindowTitleFallback titles;
    QCoreApplication::instance()->installEventFilter(&titles);
    DialogPlacement dialogPlacement;
    QCoreApplication::instance()->installEventFilter(&dialogPlacement);
    DialogTitleRoom titleRoom;
    QCoreApplication::instance()->installEventFilter(&titleRoom);
    KeyboardFocusRing focusRing;
    QCoreApplication::instance()->installEventFilter(&focusRing);
    FileDialogKeys fileDialogKeys;
    QCoreApplication::instance()->installEventFilter(&fileDialogKeys);
    WheelGuard wheelGuard;
    qApp->installEventFilter(&wheelGuard);

    JobBeforeClose* jobBeforeClose = startup.jobBeforeClose;
    TimerSource& timers = *startup.timers;
    RestartableRoot root(builderFor(role, std::move(startup), secondaryContent));
    root.setJobBeforeClose(jobBeforeClose);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect workArea = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    root.setMinimumSize(WindowSize::minimum(workArea));
    if (const auto* secondary = std::get_if<SecondaryWindowRole>(&role)) {
        root.setWindowTitle(secondary->args1);
        new ScreenFit(root, secondaryWindowSize);
    } else {
        root.setWindowTitle(QLatin1String(WindowTitleFallback::PRODUCT_NAME));
        new ScreenFit(root, WindowSize::wantedFromSettings());
    }
    // Declared after the root: it goes first, and with it its hold on the settings store.
    const SettingsWriteNotice settingsNotice(root);
    CloseOnSignal closeOnSignal(root, jobBeforeClose, timers);
    QObject::connect(&endRequests, &TerminationSignals::received, &closeOnSignal,
                     &CloseOnSignal::signalReceived);
    // The window closed for good ends the program, whatever else is open or running: a message
    // that waited behind the close question, a dialog of the page, a link or server of the page
    // keep no event loop running without a window.
    QObject::connect(&root, &RestartableRoot::closed, qApp, [] { QCoreApplication::exit(0); });
    QTextStream(stdout) << "window size: " << root.width() << "x" << root.height() << Qt::endl;
    root.show();
    if (startupProblem)
        // Once the window has its size, so that the toast finds its place.
        QTimer::singleShot(
            0, &root, [&root, problem = *startupProblem] { ShowToast::showToast(problem, &root); });
    const int exitCode = QApplication::exec();
    // The window's close after a signal may be followed by Qt's own end for the last window.
    return closeOnSignal.exitCode().value_or(exitCode);
}

} // namespace velmar
