#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>

namespace velmar::test {

// Lets the event loop deliver what is queued (window activation, focus, posted events) until
// condition holds; returns whether it did before the generous bound, which only a failing check
// reaches. A check on time that the program measures drives a ManualTimerSource instead.
// Use as ASSERT_TRUE(waitUntil([&] { return ...; })).
template <typename Condition>
[[nodiscard]] bool waitUntil(Condition condition,
                             std::chrono::milliseconds bound = std::chrono::seconds(30)) {
    const QDeadlineTimer deadline(bound);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace velmar::test
