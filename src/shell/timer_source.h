#pragma once

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>

namespace velmar {

// The program's one source of time: the local date and time now, and single-shot callbacks. The
// program uses the system clock and QTimer; tests hand in a manual source so that behaviour that
// depends on time is checked without waiting.
class TimerSource {
public:
    virtual ~TimerSource() = default;

    // Runs callback once after delay on the context's thread, unless context has been destroyed
    // by then.
    virtual void singleShot(std::chrono::milliseconds delay, QObject* context,
                            std::function<void()> callback) = 0;

    // The local date and time now.
    virtual QDateTime now() const = 0;
    // The same instant as milliseconds since the epoch. Without the conversion to local time it
    // is cheap enough to read for every frame.
    virtual qint64 msecsSinceEpoch() const { return now().toMSecsSinceEpoch(); }
    // Milliseconds on a clock that only moves forward, from an arbitrary start: for measuring
    // spans (an animation's progress) that a change of the wall clock must not stretch.
    virtual qint64 monotonicMsecs() const { return msecsSinceEpoch(); }
    // The same clock in microseconds, for spans shorter than a millisecond (frames on a busy bus).
    virtual qint64 monotonicMicros() const { return monotonicMsecs() * 1000; }

    // The source backed by the system clock and QTimer.
    static TimerSource& system();
};

} // namespace velmar
