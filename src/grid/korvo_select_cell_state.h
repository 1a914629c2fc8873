#pragma once

#include "grid/korvo_grid_state_manager.h"
#include "grid/korvo_key_manager_event.h"

namespace velmar {

// The behaviour of the select column's editor: a read-only field showing the cell's value, and a
// popup grid in select mode, one row per item, from which the user picks the new value. Builds
// the popup's column and rows, makes the stored item current when it loads, and stores the
// choice through the editing state.
//
// A popup closed without a choice (Escape, or a plain dismissal of its window) leaves the editor
// ready to open it again by key. One per open editor; the cell must outlive it.
class KorvoSelectCellState {
public:
    // What the editor does with a key press.
    enum class KeyRoute { handled, openPopup, gridKeyHandler, keyManager };

    static constexpr double POPUP_COLUMN_WIDTH = KorvoColumn::DEFAULT_WIDTH;
    // 45 for the title row, 46 for each item row, 7 more.
    static constexpr double popupGridHeight(qsizetype items) { return 45 + items * 46.0 + 6 + 1; }

    KorvoSelectCellState(KorvoGridStateManager& stateManager, KorvoCell& cell);

    // The cell's value formatted for editing: the field's text.
    QString text() const;
    double popupGridHeight() const { return popupGridHeight(items().size()); }
    double popupGridWidth() const { return POPUP_COLUMN_WIDTH + 1; }
    // The popup rows keep the item under the edited column's title.
    QString valueField() const;
    // Fresh for each popup (the popup grid owns them).
    KorvoGridStateManager::Columns choiceColumns() const;
    KorvoGridStateManager::Rows choiceRows() const;

    bool popupShown() const { return _popupShown; }
    // A read-only column never opens the popup.
    bool canOpenPopup() const;
    void popupOpened() { _popupShown = true; }
    void popupDismissed() { _popupShown = false; }

    KeyRoute handleKey(const KorvoKeyManagerEvent& event) const;
    // The popup grid is ready: the stored item becomes its current cell, scrolled into view.
    void onLoaded(KorvoGridStateManager& popup) const;
    // The popup returned an event: true when it carried a choice, which is stored; false when it
    // closed without one (the editor then takes the focus back).
    bool onSelected(const KorvoGridOnSelectedEvent& event);
    void handleSelected(const QVariant& value);

private:
    const QStringList& items() const { return _cell.column()->type.items(); }

    KorvoGridStateManager& _stateManager;
    KorvoCell& _cell;
    bool _popupShown = false;
};

} // namespace velmar
