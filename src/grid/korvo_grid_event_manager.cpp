/*
 * Takes posted events through one queue, announces each by eventAdded and then sends it to the
 * lane its type names; every lane ends in pass(), where the event's handler changes the state
 * manager. Until init() has run, events are announced but go no further. dispose() empties the
 * queue, closes the lanes and makes addEvent refuse what comes later.
 */
#include "grid/korvo_grid_event_manager.h"

#include "grid/korvo_grid_state_manager.h"

#include <QDebug>

namespace velmar {

KorvoGridEventManager::KorvoGridEventManager(KorvoGridStateManager& stateManager,
                                             TimerSource& timers, QObject* parent)
    : QObject(parent), _stateManager(stateManager), _throttleLeading(timers, this),
      _throttleTrailing(timers, this), _debounce(timers, this) {}

void KorvoGridEventManager::init() {
    // A second init() ends the program instead of being ignored.
    if (_subscribed)
        qFatal("KorvoGridEventManager: _subscription is already set");
    _subscribed = true;
}

void KorvoGridEventManager::addEvent(std::shared_ptr<KorvoGridEvent> event) {
    if (!event)
        return;
    if (_disposed) {
        qWarning() << "grid: an event posted after the grid was disposed is dropped";
        return;
    }
    _queue.push_back(std::move(event));
    // If A's handler posts B, this inner call only queues B; the outer loop takes it once A's
    // handler has returned.
    if (_draining)
        return; // the running handler returns first
    _draining = true;
    while (!_queue.empty() && !_disposed) {
        // Taken off the queue before listeners and the handler run, since both may post or dispose
        // and so change the queue.
        const std::shared_ptr<KorvoGridEvent> next = std::move(_queue.front());
        _queue.pop_front();
        emit eventAdded(*next);
        if (_subscribed)
            route(next);
    }
    _draining = false;
}

QMetaObject::Connection
KorvoGridEventManager::listener(std::function<void(const KorvoGridEvent&)> onEvent) {
    return connect(this, &KorvoGridEventManager::eventAdded, this, std::move(onEvent));
}

void KorvoGridEventManager::route(const std::shared_ptr<KorvoGridEvent>& event) {
    if (event->type() == KorvoGridEventType::normal) {
        pass(event);
        return;
    }
    if (!event->duration())
        qFatal("KorvoGridEventManager: a throttled or debounced event needs a duration");
    const std::chrono::milliseconds window = *event->duration();
    switch (event->type()) {
    case KorvoGridEventType::throttleLeading:
        // An event offered while the window is open is dropped, not kept for later.
        if (_throttleLeading.offer(window))
            pass(event);
        break;
    case KorvoGridEventType::throttleTrailing:
        // The closure shares ownership, so the event outlives this call until its window ends.
        _throttleTrailing.offer(window, [this, event] { pass(event); });
        break;
    case KorvoGridEventType::debounce:
        _debounce.offer(window, event->debounceKey(), [this, event] { pass(event); });
        break;
    case KorvoGridEventType::normal:
        break;
    }
}

void KorvoGridEventManager::pass(const std::shared_ptr<KorvoGridEvent>& event) {
    event->handler(_stateManager);
}

void KorvoGridEventManager::dispose() {
    // Also ends a drain loop that is running when a handler calls dispose().
    _disposed = true;
    _queue.clear();
    _throttleLeading.close();
    _throttleTrailing.close();
    _debounce.close();
    disconnect(this, &KorvoGridEventManager::eventAdded, nullptr, nullptr);
}

} // namespace velmar
