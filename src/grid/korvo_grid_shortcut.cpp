/*
 * Turns key events into grid actions by searching a list of key and modifier combinations. handle
 * passes over key-up events, lets find pick the entry, and runs that entry's action on the state
 * manager it was given; its result tells the caller whether the key was taken. The default list
 * and the default map around it are each built once, on first use. Actions are const objects held
 * by shared pointers, and they receive the state manager with each call, so one map can serve
 * several grids.
 */
#include "grid/korvo_grid_shortcut.h"

namespace velmar {

namespace {

using Dir = KorvoMoveDirection;

// The pointer to a concrete action converts to the base action pointer that an Entry holds.
template <typename Action, typename... Args> auto make(Args... args) {
    return std::make_shared<const Action>(args...);
}

} // namespace

const std::vector<KorvoGridShortcut::Entry>& KorvoGridShortcut::defaultActions() {
    // A default-constructed flag set is empty, so these entries match only while no modifier is
    // held.
    constexpr Qt::KeyboardModifiers none;
    constexpr Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    constexpr Qt::KeyboardModifiers alt = Qt::AltModifier;
    constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    constexpr Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // Each combination occurs once here, so the order of the entries does not affect which one
    // find returns. With a duplicate added, the earlier entry would win.
    static const std::vector<Entry> entries{
        {Qt::Key_Left, none, make<KorvoGridActionMoveCellFocus>(Dir::left)},
        {Qt::Key_Right, none, make<KorvoGridActionMoveCellFocus>(Dir::right)},
        {Qt::Key_Up, none, make<KorvoGridActionMoveCellFocus>(Dir::up)},
        {Qt::Key_Down, none, make<KorvoGridActionMoveCellFocus>(Dir::down)},
        {Qt::Key_Left, shift, make<KorvoGridActionMoveSelectedCellFocus>(Dir::left)},
        {Qt::Key_Right, shift, make<KorvoGridActionMoveSelectedCellFocus>(Dir::right)},
        {Qt::Key_Up, shift, make<KorvoGridActionMoveSelectedCellFocus>(Dir::up)},
        {Qt::Key_Down, shift, make<KorvoGridActionMoveSelectedCellFocus>(Dir::down)},
        {Qt::Key_PageUp, none, make<KorvoGridActionMoveCellFocusByPage>(Dir::up)},
        {Qt::Key_PageDown, none, make<KorvoGridActionMoveCellFocusByPage>(Dir::down)},
        {Qt::Key_PageUp, shift, make<KorvoGridActionMoveSelectedCellFocusByPage>(Dir::up)},
        {Qt::Key_PageDown, shift, make<KorvoGridActionMoveSelectedCellFocusByPage>(Dir::down)},
        {Qt::Key_PageUp, alt, make<KorvoGridActionMoveCellFocusByPage>(Dir::left)},
        {Qt::Key_PageDown, alt, make<KorvoGridActionMoveCellFocusByPage>(Dir::right)},
        {Qt::Key_Tab, none, make<KorvoGridActionDefaultTab>()},
        {Qt::Key_Tab, shift, make<KorvoGridActionDefaultTab>()},
        {Qt::Key_Return, none, make<KorvoGridActionDefaultEnterKey>()},
        {Qt::Key_Enter, none, make<KorvoGridActionDefaultEnterKey>()},
        {Qt::Key_Return, shift, make<KorvoGridActionDefaultEnterKey>()},
        {Qt::Key_Escape, none, make<KorvoGridActionDefaultEscapeKey>()},
        {Qt::Key_Home, none, make<KorvoGridActionMoveCellFocusToEdge>(Dir::left)},
        {Qt::Key_End, none, make<KorvoGridActionMoveCellFocusToEdge>(Dir::right)},
        {Qt::Key_Home, ctrl, make<KorvoGridActionMoveCellFocusToEdge>(Dir::up)},
        {Qt::Key_End, ctrl, make<KorvoGridActionMoveCellFocusToEdge>(Dir::down)},
        {Qt::Key_Home, shift, make<KorvoGridActionMoveSelectedCellFocusToEdge>(Dir::left)},
        {Qt::Key_End, shift, make<KorvoGridActionMoveSelectedCellFocusToEdge>(Dir::right)},
        {Qt::Key_Home, ctrlShift, make<KorvoGridActionMoveSelectedCellFocusToEdge>(Dir::up)},
        {Qt::Key_End, ctrlShift, make<KorvoGridActionMoveSelectedCellFocusToEdge>(Dir::down)},
        {Qt::Key_F2, none, make<KorvoGridActionSetEditing>()},
        {Qt::Key_F3, none, make<KorvoGridActionFocusToColumnFilter>()},
        {Qt::Key_F4, none, make<KorvoGridActionToggleColumnSort>()},
        {Qt::Key_C, ctrl, make<KorvoGridActionCopyValues>()},
        {Qt::Key_V, ctrl, make<KorvoGridActionPasteValues>()},
        {Qt::Key_A, ctrl, make<KorvoGridActionSelectAll>()},
    };
    return entries;
}

std::shared_ptr<const KorvoGridShortcut> defaultGridShortcut() {
    // The constructor takes its list by value, so this map owns a copy of the entries, while the
    // action objects behind them are shared with defaultActions.
    static const auto shortcut =
        std::make_shared<const KorvoGridShortcut>(KorvoGridShortcut::defaultActions());
    return shortcut;
}

const KorvoGridShortcut::Entry*
KorvoGridShortcut::find(const KorvoKeyManagerEvent& keyEvent) const {
    for (const Entry& entry : _actions) {
        // Modifiers must be equal, not merely included. The returned pointer leads into this map's
        // own list, so it must not outlive the map.
        if (entry.key == keyEvent.key && entry.modifiers == keyEvent.heldModifiers())
            return &entry;
    }
    return nullptr;
}

bool KorvoGridShortcut::handle(const KorvoKeyManagerEvent& keyEvent,
                               KorvoGridStateManager& stateManager) const {
    // Skipping key-up keeps one press from running its action a second time on release.
    const Entry* entry = keyEvent.isKeyUpEvent() ? nullptr : find(keyEvent);
    if (!entry)
        return false;
    entry->action->execute(keyEvent, stateManager);
    // Reports that an entry matched, not that its action changed anything.
    return true;
}

} // namespace velmar
