#include "shell/ui/close_on_signal.h"

#include "platform/termination_signals.h"
#include "shell/job_before_close.h"
#include "shell/pref_service.h"
#include "shell/ui/restartable_root.h"

#include <QApplication>
#include <QDialog>
#include <QTextStream>

namespace velmar {

namespace {

// More than any stack of dialogs and menus: one that refuses to go does not hold the end.
constexpr int MOST_DISMISSED = 64;

// The open menus and dialogs go unanswered, each as its window's close button would take it (the
// close question keeps the window, a Save All question saves all), so that the event loops they
// run return.
void rejectOpenDialogs() {
    for (int i = 0; i < MOST_DISMISSED; ++i) {
        QWidget* open = QApplication::activePopupWidget();
        if (!open)
            open = QApplication::activeModalWidget();
        if (!open)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(open))
            dialog->reject();
        else
            open->close();
    }
}

} // namespace

ProgramEnding ProgramEnding::standard() {
    return {[](int exitCode) { QCoreApplication::exit(exitCode); },
            [](const QString& line) { QTextStream(stderr) << line << Qt::endl; }};
}

CloseOnSignal::CloseOnSignal(RestartableRoot& window, JobBeforeClose* job, TimerSource& timers,
                             ProgramEnding ending)
    : _window(window), _job(job), _timers(timers), _ending(std::move(ending)) {}

void CloseOnSignal::signalReceived(int number) {
    const QString name = TerminationSignals::name(number);
    if (!_signal.isEmpty()) {
        giveUp(QStringLiteral("a second signal (%1) came before it was written").arg(name));
        return;
    }
    _signal = name;
    // After the page's own handler, which stores what the window's close changes.
    connect(&_window, &RestartableRoot::closing, this, &CloseOnSignal::end);
    _timers.singleShot(JOB_DEADLINE, this, [this] {
        giveUp(QStringLiteral("it was not written within %1 s").arg(JOB_DEADLINE.count()));
    });
    rejectOpenDialogs();
    // Once the rejected dialogs' event loops have returned.
    QMetaObject::invokeMethod(this, &CloseOnSignal::closeWindow, Qt::QueuedConnection);
}

void CloseOnSignal::closeWindow() {
    if (_exitCode)
        return;
    rejectOpenDialogs(); // opened meanwhile
    if (_job && _job->jobRunning() && !std::exchange(_jobWatched, true)) {
        _ending.tell(QStringLiteral("%1: %2").arg(_signal, _job->closingText()));
        _job->whenJobEnded(this, [this](bool succeeded) { _lost = _lost || !succeeded; });
    }
    // A close from within the close question's own would not close the window.
    if (!_window.closeUnattended())
        QMetaObject::invokeMethod(this, &CloseOnSignal::closeWindow, Qt::QueuedConnection);
}

void CloseOnSignal::giveUp(const QString& why) {
    if (_exitCode)
        return;
    if (_job && _job->jobRunning()) {
        const QString abandoned = _job->abandonJob();
        if (!abandoned.isEmpty()) {
            _lost = true;
            _ending.tell(QStringLiteral("%1: %2: %3").arg(_signal, abandoned, why));
        }
    }
    // The job's end closes the window; a window that cannot close does not hold the program.
    _window.closeUnattended();
    end();
}

void CloseOnSignal::end() {
    if (_exitCode)
        return;
    if (!PrefService::flush()) {
        _lost = true;
        _ending.tell(QStringLiteral("%1: %2").arg(
            _signal, PrefService::unwrittenNotice().value_or(
                         QStringLiteral("changed settings could not be saved"))));
    }
    _exitCode = _lost ? 1 : 0;
    _ending.endProgram(*_exitCode);
}

} // namespace velmar
