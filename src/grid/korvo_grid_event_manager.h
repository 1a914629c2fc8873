#pragma once

#include "grid/korvo_event_lanes.h"
#include "grid/korvo_grid_event.h"

#include <QObject>

#include <deque>
#include <functional>
#include <memory>

namespace velmar {

class KorvoGridStateManager;

// Where the grid's views post what they noticed (gestures, row drops, filter edits, edge drags,
// refused moves). Each event takes its lane: normal events pass at once, throttleLeading ones
// take the first of each window, throttleTrailing ones the last of each window, debounce ones the
// last after a pause; then the event applies itself to the state manager.
//
// Usage: create after the state manager, init() once, register it (setEventManager), dispose()
// with the grid. Events are handled one at a time in posting order: one posted by a handler runs
// after that handler returns. Windows are timed by the TimerSource. User-interface thread only.
class KorvoGridEventManager : public QObject {
    Q_OBJECT
public:
    explicit KorvoGridEventManager(KorvoGridStateManager& stateManager,
                                   TimerSource& timers = TimerSource::system(),
                                   QObject* parent = nullptr);

    KorvoGridStateManager& stateManager() const { return _stateManager; }

    void init();
    void addEvent(std::shared_ptr<KorvoGridEvent> event);
    // Sees every posted event, ahead of the lanes and unthrottled. Disconnect to cancel.
    QMetaObject::Connection listener(std::function<void(const KorvoGridEvent&)> onEvent);
    // Open windows end without passing their events; later events are refused.
    void dispose();

signals:
    void eventAdded(const velmar::KorvoGridEvent& event);

private:
    void route(const std::shared_ptr<KorvoGridEvent>& event);
    void pass(const std::shared_ptr<KorvoGridEvent>& event);

    KorvoGridStateManager& _stateManager;
    KorvoLeadingThrottle _throttleLeading;
    KorvoTrailingThrottle _throttleTrailing;
    KorvoDebounce _debounce;
    std::deque<std::shared_ptr<KorvoGridEvent>> _queue;
    bool _subscribed = false; // init() ran
    bool _disposed = false;
    bool _draining = false;
};

} // namespace velmar
