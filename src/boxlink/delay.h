#pragma once

#include <QObject>

#include <chrono>
#include <functional>

namespace velmar {

// Runs `callback` once after `delay` unless `context` is destroyed first. The box link's pauses
// (200 ms after a long serial frame, the 20 ms RTS pulse) go through it so that tests can run
// them without waiting.
using Delay = std::function<void(std::chrono::milliseconds delay, QObject* context,
                                 std::function<void()> callback)>;

// The real delay, on a single-shot QTimer of the calling thread's event loop.
Delay timerDelay();

} // namespace velmar
