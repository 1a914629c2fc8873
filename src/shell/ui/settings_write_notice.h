#pragma once

#include "shell/timer_source.h"

#include <QObject>
#include <QWidget>

#include <functional>

namespace velmar {

class RestartableRoot;

// Tells the user when the settings file cannot be written. While the program runs, a snack bar on
// the window names the file and the reason once per run of failed writes (a write that succeeds
// ends the run). When the window closes with changes the file could not take, a question says
// they will be lost and offers to try the write again, as often as the user likes; a window
// closed without asking (RestartableRoot::closeUnattended) asks nothing.
// One per program window, living no longer than it; use it from the user-interface thread.
class SettingsWriteNotice : public QObject {
    Q_OBJECT
public:
    // The snack bar's source: a new notice replaces its own bar, never another's.
    static constexpr auto SOURCE = "settings";

    // The question at close: true to try the write again, false to close without it.
    using RetryQuestion = std::function<bool(QWidget* window, const QString& notice)>;

    explicit SettingsWriteNotice(RestartableRoot& window,
                                 TimerSource& timers = TimerSource::system(),
                                 RetryQuestion askToRetry = askWithMessageBox);
    ~SettingsWriteNotice() override;

    static bool askWithMessageBox(QWidget* window, const QString& notice);

private:
    void showFailure(const QString& notice);
    // The window closes: writes what waits and, while that fails, asks whether to try again.
    void windowClosing();

    RestartableRoot& _window;
    TimerSource& _timers;
    RetryQuestion _askToRetry;
};

} // namespace velmar
