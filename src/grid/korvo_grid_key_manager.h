#pragma once

#include "grid/korvo_event_lanes.h"
#include "grid/korvo_key_manager_event.h"

#include <QObject>

namespace velmar {

class KorvoGridStateManager;

// The skip mark with which a text field inside the grid (a column filter) tells the grid's own key
// handler to let the next key event pass on unhandled. A field that handles a key itself accepts
// it, so the event never reaches the grid: it sets the mark only for a key it lets travel on
// (otherwise the mark would swallow the grid's next key).
class KorvoGridKeyEventResult {
public:
    // Sets the mark; answers not handled.
    bool skip() {
        _skip = true;
        return false;
    }
    // Clears a set mark and answers not handled; otherwise answers handled.
    bool consume() { return !std::exchange(_skip, false); }
    bool isSkipped() const { return _skip; }

private:
    bool _skip = false;
};

// Every key press of the grid, from its own key handler or forwarded by a cell editor, ends here:
// keys that move the current cell pass a 1 ms throttle (auto-repeat never outruns the grid, other
// keys are never dropped), then the key map runs the matching action; a printable key without
// modifiers that matches nothing opens the current cell's editor holding that character.
//
// Usage: create with the state manager, init() once, register it (setKeyManager), add events,
// dispose() with the grid. User-interface thread only.
class KorvoGridKeyManager : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds THROTTLE{1};

    explicit KorvoGridKeyManager(KorvoGridStateManager& stateManager,
                                 TimerSource& timers = TimerSource::system(),
                                 QObject* parent = nullptr);

    KorvoGridKeyEventResult& eventResult() { return _eventResult; }

    void init();
    void addEvent(const KorvoKeyManagerEvent& event);
    void dispose();

private:
    void handle(const KorvoKeyManagerEvent& event);

    KorvoGridStateManager& _stateManager;
    KorvoGridKeyEventResult _eventResult;
    KorvoLeadingThrottle _throttle;
    bool _subscribed = false;
    bool _disposed = false;
};

} // namespace velmar
