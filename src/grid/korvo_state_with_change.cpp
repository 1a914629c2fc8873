/*
 * Connects a view to the manager's events and turns those its filter lets through into a value
 * refresh and, where needed, a repaint.
 */
#include "grid/korvo_state_with_change.h"

#include "grid/korvo_grid_state_manager.h"

namespace velmar {

KorvoStateWithChange::KorvoStateWithChange(KorvoGridStateManager& stateManager, KorvoViewKind kind)
    : _stateManager(stateManager), _filter(KorvoChangeNotifierFilter::resolve(kind)) {
    _subscription = QObject::connect(&_stateManager, &KorvoChangeNotifier::notifierEvent,
                                     [this](const KorvoNotifierEvent& event) {
                                         if (_filter.any(event))
                                             onChange(event);
                                     });
}

KorvoStateWithChange::~KorvoStateWithChange() {
    // The handler captures this and was connected without a context object, so Qt would not drop
    // it by itself.
    QObject::disconnect(_subscription);
}

// While the view is unmounted or the grid has no width, _changed stays set, so a later event
// repaints even if its own values are equal.
void KorvoStateWithChange::onChange(const KorvoNotifierEvent& event) {
    updateState(event);
    // Before the first layout the grid has no width: nothing can be painted yet.
    if (isMounted() && _changed && _stateManager.maxWidth()) {
        _changed = false;
        markNeedsRebuild();
    }
}

} // namespace velmar
