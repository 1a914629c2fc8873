#pragma once

#include "grid/korvo_grid_shortcut_actions.h"

#include <memory>
#include <vector>

namespace velmar {

// A grid's key map (the `shortcut` of its configuration): key combinations, tried in order. A
// combination matches a key-down or repeat event of its key when the held Shift, Control, Alt and
// Meta are exactly its own (the left and right keys count as one), so Control + Shift + Home
// never runs Control + Home. The default map has 34 combinations.
class KorvoGridShortcut {
public:
    struct Entry {
        int key; // Qt::Key; Qt::Key_Enter is the keypad's Enter
        Qt::KeyboardModifiers modifiers;
        std::shared_ptr<const KorvoGridShortcutAction> action;
    };

    explicit KorvoGridShortcut(std::vector<Entry> actions) : _actions(std::move(actions)) {}

    // The default map, built once on first use and shared by every grid.
    static const std::vector<Entry>& defaultActions();
    const std::vector<Entry>& actions() const { return _actions; }
    // The entry the event's key combination names, or null.
    const Entry* find(const KorvoKeyManagerEvent& keyEvent) const;
    // Runs the first matching entry's action; false when none matched.
    bool handle(const KorvoKeyManagerEvent& keyEvent, KorvoGridStateManager& stateManager) const;

private:
    std::vector<Entry> _actions;
};

} // namespace velmar
