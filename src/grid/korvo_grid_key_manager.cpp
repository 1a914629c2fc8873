/*
 * Passes a key press through the throttle, then offers it to the configured shortcuts, and only a
 * key they leave unhandled can open the current cell's editor. Nothing runs before init() or after
 * dispose().
 */
#include "grid/korvo_grid_key_manager.h"

#include "grid/korvo_grid_shortcut.h"
#include "grid/korvo_grid_state_manager.h"

namespace velmar {

KorvoGridKeyManager::KorvoGridKeyManager(KorvoGridStateManager& stateManager, TimerSource& timers,
                                         QObject* parent)
    : QObject(parent), _stateManager(stateManager), _throttle(timers, this) {}

void KorvoGridKeyManager::init() {
    if (_subscribed)
        qFatal("KorvoGridKeyManager: _subscription is already set");
    _subscribed = true;
}

void KorvoGridKeyManager::addEvent(const KorvoKeyManagerEvent& event) {
    // A key release runs nothing, so it opens no throttle window either.
    if (!_subscribed || _disposed || event.isKeyUpEvent())
        return;
    // The throttle is asked only for keys that need it, so other keys neither wait for a window
    // nor open one.
    if (event.needsThrottle() && !_throttle.offer(THROTTLE))
        return;
    handle(event);
}

void KorvoGridKeyManager::handle(const KorvoKeyManagerEvent& event) {
    if (_stateManager.configuration().shortcut->handle(event, _stateManager))
        return;
    if (event.isModifierPressed() || !event.isCharacter())
        return;
    // A grid that is already editing keeps its text: only a closed editor is opened and filled
    // with the character.
    if (_stateManager.isEditing() || !_stateManager.currentCell())
        return;
    _stateManager.setEditing(true);
    if (!event.text.isEmpty())
        _stateManager.setEditingText(event.text);
}

void KorvoGridKeyManager::dispose() {
    _disposed = true;
    _throttle.close();
}

} // namespace velmar
