/*
 * Limits how often events pass by opening timed windows. Timers are not cancelled: each callback
 * carries the generation it was started with and does nothing once that is out of date.
 */
#include "grid/korvo_event_lanes.h"

namespace velmar {

bool KorvoLeadingThrottle::offer(std::chrono::milliseconds window) {
    if (_open)
        return false;
    _open = true;
    _timers.singleShot(window, _context, [this, generation = _generation] {
        if (generation == _generation)
            _open = false;
    });
    return true;
}

// The new generation keeps a timer that is still running from closing a window opened after this
// call.
void KorvoLeadingThrottle::close() {
    ++_generation;
    _open = false;
}

void KorvoTrailingThrottle::offer(std::chrono::milliseconds window, std::function<void()> pass) {
    // A stored event doubles as the sign of an open window, so `pass` must not be empty.
    const bool open = static_cast<bool>(_latest);
    _latest = std::move(pass);
    if (open)
        return;
    _timers.singleShot(window, _context, [this, generation = _generation] {
        if (generation != _generation)
            return;
        // Emptied before the call, so that the event may itself offer another and open a new
        // window.
        std::exchange(_latest, {})();
    });
}

void KorvoTrailingThrottle::close() {
    ++_generation;
    _latest = {};
}

void KorvoDebounce::offer(std::chrono::milliseconds window, const void* key,
                          std::function<void()> pass) {
    Window& open = _windows[key];
    // The counter is shared by the keys and not reset by close(), so an old timer can't match a
    // later window of the same key.
    open.generation = ++_generation;
    open.latest = std::move(pass);
    _timers.singleShot(window, _context, [this, key, generation = _generation] {
        const auto found = _windows.find(key);
        if (found == _windows.end() || found->second.generation != generation)
            return; // a newer event restarted the window, or the lane was closed
        const std::function<void()> pass = std::move(found->second.latest);
        // Erased before the call, so the event may offer its key again.
        _windows.erase(found);
        pass();
    });
}

void KorvoDebounce::close() {
    _windows.clear();
}

} // namespace velmar
