/*
 * Supplies the event-loop implementation of Delay; the calling thread needs a running event loop.
 */
#include "boxlink/delay.h"

#include <QTimer>

namespace velmar {

Delay timerDelay() {
    return [](std::chrono::milliseconds delay, QObject* context, std::function<void()> callback) {
        QTimer::singleShot(delay, context, std::move(callback));
    };
}

} // namespace velmar
