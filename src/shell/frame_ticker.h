#pragma once

#include "shell/timer_source.h"

#include <QObject>

#include <chrono>
#include <functional>

namespace velmar {

// Calls a step once a frame while it runs, through a TimerSource: an animation stepped by it moves
// in a test only when the test moves the source. Runs on its own thread.
class FrameTicker : public QObject {
public:
    static constexpr std::chrono::milliseconds FRAME{16};

    FrameTicker(TimerSource& timers, std::function<void()> step, QObject* parent = nullptr);

    // Starts calling the step, a frame from now; a running ticker goes on as it was.
    void start();
    // No further step is called, also not one already due.
    void stop();
    bool isActive() const { return _active; }

private:
    void scheduleStep();

    TimerSource& _timers;
    std::function<void()> _step;
    bool _active = false;
    quint64 _run = 0; // a callback of an earlier run finds a newer number and does nothing
};

} // namespace velmar
