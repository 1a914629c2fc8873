#pragma once

#include "grid/korvo_grid_state_manager.h"
#include "grid/korvo_key_manager_event.h"

namespace velmar {

// What one entry of the grid's key map does. Actions that move take the direction fixed in their
// entry.
class KorvoGridShortcutAction {
public:
    virtual ~KorvoGridShortcutAction() = default;
    virtual void execute(const KorvoKeyManagerEvent& keyEvent,
                         KorvoGridStateManager& stateManager) const = 0;
};

class KorvoGridDirectionalAction : public KorvoGridShortcutAction {
public:
    explicit KorvoGridDirectionalAction(KorvoMoveDirection direction) : direction(direction) {}
    const KorvoMoveDirection direction;
};

// Arrow keys: the current cell one step (the first cell when there is none).
class KorvoGridActionMoveCellFocus : public KorvoGridDirectionalAction {
public:
    using KorvoGridDirectionalAction::KorvoGridDirectionalAction;
    void execute(const KorvoKeyManagerEvent&, KorvoGridStateManager&) const override;
};

// Shift + arrow keys: the selection's far corner one step.
class KorvoGridActionMoveSelectedCellFocus : public KorvoGridDirectionalAction {
public:
    using KorvoGridDirectionalAction::KorvoGridDirectionalAction;
    void execute(const KorvoKeyManagerEvent&, KorvoGridStateManager&) const override;
};

// Page Up / Down: a page of rows; Alt + Page Up / Down (left, right): the previous or next page
// of a paged grid.
class KorvoGridActionMoveCellFocusByPage : public KorvoGridDirectionalAction {
public:
    using KorvoGridDirectionalAction::KorvoGridDirectionalAction;
    void execute(const KorvoKeyManagerEvent&, KorvoGridStateManager&) const override;
};

class KorvoGridActionMoveSelectedCellFocusByPage : public KorvoGridDirectionalAction {
public:
    using KorvoGridDirectionalAction::KorvoGridDirectionalAction;
    void execute(const KorvoKeyManagerEvent&, KorvoGridStateManager&) const override;
};

// Home, End, Control + Home, Control + End.
class KorvoGridActionMoveCellFocusToEdge : public KorvoGridDirectionalAction {
public:
    using KorvoGridDirectionalAction::KorvoGridDirectionalAction;
    void execute(const KorvoKeyManagerEvent&, KorvoGridStateManager&) const override;
};

class KorvoGridActionMoveSelectedCellFocusToEdge : public KorvoGridDirectionalAction {
public:
    using KorvoGridDirectionalAction::KorvoGridDirectionalAction;
    void execute(const KorvoKeyManagerEvent&, KorvoGridStateManager&) const override;
};

// Tab and Shift + Tab: the next (previous) column, out of an open editor too, which reopens there.
class KorvoGridActionDefaultTab : public KorvoGridShortcutAction {
public:
    void execute(const KorvoKeyManagerEvent&, KorvoGridStateManager&) const override;
};

// Enter: reports the choice in the select modes; otherwise starts editing, or moves down (up with
// Shift) keeping the editor open.
class KorvoGridActionDefaultEnterKey : public KorvoGridShortcutAction {
public:
    void execute(const KorvoKeyManagerEvent&, KorvoGridStateManager&) const override;
};

// Escape: closes a select or popup grid without a choice; otherwise ends editing.
class KorvoGridActionDefaultEscapeKey : public KorvoGridShortcutAction {
public:
    void execute(const KorvoKeyManagerEvent&, KorvoGridStateManager&) const override;
};

// F2.
class KorvoGridActionSetEditing : public KorvoGridShortcutAction {
public:
    void execute(const KorvoKeyManagerEvent&, KorvoGridStateManager&) const override;
};

// F3: into the current column's filter field.
class KorvoGridActionFocusToColumnFilter : public KorvoGridShortcutAction {
public:
    void execute(const KorvoKeyManagerEvent&, KorvoGridStateManager&) const override;
};

// F4: the current column's sort, the current cell staying at its place on the screen.
class KorvoGridActionToggleColumnSort : public KorvoGridShortcutAction {
public:
    void execute(const KorvoKeyManagerEvent&, KorvoGridStateManager&) const override;
};

// Control + C.
class KorvoGridActionCopyValues : public KorvoGridShortcutAction {
public:
    void execute(const KorvoKeyManagerEvent&, KorvoGridStateManager&) const override;
};

// Control + V.
class KorvoGridActionPasteValues : public KorvoGridShortcutAction {
public:
    void execute(const KorvoKeyManagerEvent&, KorvoGridStateManager&) const override;
};

// Control + A.
class KorvoGridActionSelectAll : public KorvoGridShortcutAction {
public:
    void execute(const KorvoKeyManagerEvent&, KorvoGridStateManager&) const override;
};

} // namespace velmar
