#pragma once

#include <QObject>

#include <chrono>
#include <functional>

namespace velmar {

// Schedules single-shot callbacks. The program uses QTimer; tests hand in a manual source so that
// behaviour that depends on time is checked without waiting.
class TimerSource {
public:
    virtual ~TimerSource() = default;

    // Runs callback once after delay on the context's thread, unless context has been destroyed
    // by then.
    virtual void singleShot(std::chrono::milliseconds delay, QObject* context,
                            std::function<void()> callback) = 0;

    // The source backed by QTimer.
    static TimerSource& system();
};

} // namespace velmar
