/*
 * Chains single shots: each callback runs the step and then schedules the next one, as long as the
 * run number it captured is current.
 */
#include "shell/frame_ticker.h"

namespace velmar {

FrameTicker::FrameTicker(TimerSource& timers, std::function<void()> step, QObject* parent)
    : QObject(parent), _timers(timers), _step(std::move(step)) {}

void FrameTicker::start() {
    if (_active)
        return;
    _active = true;
    ++_run;
    scheduleStep();
}

void FrameTicker::stop() {
    _active = false;
}

void FrameTicker::scheduleStep() {
    _timers.singleShot(FRAME, this, [this, run = _run] {
        if (!_active || run != _run)
            return;
        _step();
        // The step itself may have stopped or restarted the ticker.
        if (_active && run == _run)
            scheduleStep();
    });
}

} // namespace velmar
