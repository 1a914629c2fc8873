#pragma once

#include "grid/korvo_change_notifier.h"

#include <QMetaObject>

#include <functional>
#include <optional>

namespace velmar {

class KorvoGridStateManager;

// The base of the state of every grid view that shows data of the state manager. It listens to
// the manager's events that concern its kind of view (KorvoChangeNotifierFilter), lets the
// subclass read what it shows again (updateState), and asks for a repaint only when one of the
// values it passed through update() really changed, so one event repaints a view at most once.
//
// Construct it after the manager; the manager must outlive it. User-interface thread only.
class KorvoStateWithChange {
public:
    KorvoStateWithChange(KorvoGridStateManager& stateManager, KorvoViewKind kind);
    virtual ~KorvoStateWithChange();

    KorvoStateWithChange(const KorvoStateWithChange&) = delete;
    KorvoStateWithChange& operator=(const KorvoStateWithChange&) = delete;

    KorvoGridStateManager& stateManager() const { return _stateManager; }
    const KorvoChangeNotifierFilter& filter() const { return _filter; }
    // The view's own settings changed: read everything again.
    void didUpdateWidget() { updateState(KorvoNotifierEvent::forceUpdate()); }

protected:
    // Reads what the view shows from the state manager, assigning each value through update().
    virtual void updateState(const KorvoNotifierEvent& event) = 0;
    // Schedules a repaint of the view.
    virtual void markNeedsRebuild() = 0;
    // A view that is not shown refreshes its values but is not repainted.
    virtual bool isMounted() const { return true; }

    // Returns newValue; marks the view changed when there was no old value or when the values
    // differ (by `equal` when given).
    template <typename T>
    T update(const std::optional<T>& oldValue, T newValue,
             const std::function<bool(const T&, const T&)>& equal = {}) {
        if (!oldValue)
            _changed = true;
        else if (!_changed)
            _changed = equal ? !equal(*oldValue, newValue) : !(*oldValue == newValue);
        return newValue;
    }
    void forceUpdate() { _changed = true; }
    bool changed() const { return _changed; }

private:
    void onChange(const KorvoNotifierEvent& event);

    KorvoGridStateManager& _stateManager;
    KorvoChangeNotifierFilter _filter;
    QMetaObject::Connection _subscription;
    bool _changed = false;
};

} // namespace velmar
