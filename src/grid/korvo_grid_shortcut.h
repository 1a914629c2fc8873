#pragma once

#include "grid/korvo_grid_shortcut_actions.h"

#include <memory>
#include <vector>

namespace velmar {

// The grid's key map: 34 key combinations, tried in order. A combination matches a key-down or
// repeat event of its key when the held Shift, Control, Alt and Meta are exactly its own (the
// left and right keys count as one), so Control + Shift + Home never runs Control + Home.
class KorvoGridShortcut {
public:
    struct Entry {
        int key; // Qt::Key; Qt::Key_Enter is the keypad's Enter
        Qt::KeyboardModifiers modifiers;
        std::shared_ptr<const KorvoGridShortcutAction> action;
    };

    // Built once on first use and shared by every grid.
    static const std::vector<Entry>& defaultActions();
    // The entry the event's key combination names, or null.
    static const Entry* find(const KorvoKeyManagerEvent& keyEvent);
    // Runs the first matching entry's action; false when none matched.
    static bool handle(const KorvoKeyManagerEvent& keyEvent, KorvoGridStateManager& stateManager);
};

} // namespace velmar
