#pragma once

#include "shell/timer_source.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace velmar {

class JobBeforeClose;
class RestartableRoot;

// How a program told to end ends, and where the lines for its user go; tests replace them.
struct ProgramEnding {
    std::function<void(int exitCode)> endProgram;
    std::function<void(const QString& line)> tell;

    // QCoreApplication::exit, and a line on standard error.
    static ProgramEnding standard();
};

// Ends the program as a close that asks nothing when the system tells it to end (a signal that
// TerminationSignals tells): the open dialogs and menus are rejected, the window closes without
// its question (RestartableRoot::closeUnattended), a running job (a trace file being saved) is
// waited for, and the settings are written before the program ends. A job that has not ended
// JOB_DEADLINE after the signal, or when a second one comes, is given up: it leaves nothing half
// done, and a line on standard error says what was given up, as one says what the settings file
// could not take. The program then ends with 0, or with 1 when anything was lost.
// Use it from the user-interface thread.
class CloseOnSignal : public QObject {
    Q_OBJECT
public:
    // Within the time a desktop gives its programs at a logout or shutdown before it kills them
    // (systemd's default 90 s).
    static constexpr std::chrono::seconds JOB_DEADLINE{60};

    // `job`: what the window's close waits for (null: nothing); it outlives this object.
    CloseOnSignal(RestartableRoot& window, JobBeforeClose* job,
                  TimerSource& timers = TimerSource::system(),
                  ProgramEnding ending = ProgramEnding::standard());

    // Told the signal `number`.
    void signalReceived(int number);
    // The program's exit code once it has ended by a signal; nothing before.
    std::optional<int> exitCode() const { return _exitCode; }

private:
    void closeWindow();
    // Gives the running job up for `why`, and ends the program also when the window cannot close.
    void giveUp(const QString& why);
    // The window is closing: the settings are written, and the program ends.
    void end();

    RestartableRoot& _window;
    JobBeforeClose* _job;
    TimerSource& _timers;
    ProgramEnding _ending;
    // The first signal's name, once one came.
    QString _signal;
    // Whether the running job is told of and watched.
    bool _jobWatched = false;
    bool _lost = false;
    std::optional<int> _exitCode;
};

} // namespace velmar
