/*
 * Turns key presses into operations of the grid's state manager: an action checks the current
 * cell, the editing flag or the view, then calls the manager, which keeps the state. Actions built
 * with a direction treat up and down as moves over rows, and left and right as moves over columns
 * or pages. Paging, sorting and Tab can lose the cell's place or the editing flag, so those
 * actions read it first and restore it afterwards.
 */
#include "grid/korvo_grid_shortcut_actions.h"

#include "grid/korvo_clipboard_transformation.h"
#include "grid/korvo_grid_view_services.h"

#include <algorithm>

namespace velmar {

namespace {

KorvoMoveDirection downOrUp(const KorvoKeyManagerEvent& keyEvent) {
    return keyEvent.isShiftPressed() ? KorvoMoveDirection::up : KorvoMoveDirection::down;
}

bool isVertical(KorvoMoveDirection direction) {
    return direction == KorvoMoveDirection::up || direction == KorvoMoveDirection::down;
}

// The cell of column at rowIdx, or at the last row when there are fewer rows now.
void setCurrentCellInColumn(KorvoGridStateManager& stateManager, const KorvoColumn* column,
                            qint64 rowIdx) {
    // Counted after the caller's page change or sort, so the limit is that of the rows shown now:
    // index 30 on a last page of 12 rows becomes 11. With no rows the limit would be -1, hence the
    // early return.
    const qint64 rows = stateManager.rowList().length();
    if (!column || rows == 0)
        return;
    rowIdx = std::min(rowIdx, rows - 1);
    stateManager.setCurrentCell(stateManager.rowList()[rowIdx]->cell(column->field), rowIdx);
}

} // namespace

void KorvoGridActionMoveCellFocus::execute(const KorvoKeyManagerEvent&,
                                           KorvoGridStateManager& stateManager) const {
    // Without a current cell there is nothing to move from, so the key just picks the first cell.
    // In an empty grid firstCell is null and setCurrentCell ignores it.
    if (!stateManager.currentCell()) {
        stateManager.setCurrentCell(stateManager.firstCell(), 0);
        return;
    }
    stateManager.moveCurrentCell(direction);
}

void KorvoGridActionMoveSelectedCellFocus::execute(const KorvoKeyManagerEvent&,
                                                   KorvoGridStateManager& stateManager) const {
    if (!stateManager.isEditing())
        stateManager.moveSelectingCell(direction);
}

void KorvoGridActionMoveCellFocusByPage::execute(const KorvoKeyManagerEvent&,
                                                 KorvoGridStateManager& stateManager) const {
    if (isVertical(direction)) {
        const std::optional<qint64> rowIdx = stateManager.currentRowIdx();
        if (!stateManager.currentCell() || !rowIdx)
            return;
        const qint64 rows = stateManager.rowsPerPage(*rowIdx, direction);
        stateManager.moveCurrentCellByRowIdx(
            direction == KorvoMoveDirection::up ? *rowIdx - rows : *rowIdx + rows, direction);
        return;
    }
    if (!stateManager.isPaginated())
        return;
    // Column and row index are read before setPage, which by default clears the current cell and
    // its position.
    const KorvoColumn* column = stateManager.currentColumn();
    const std::optional<qint64> rowIdx = stateManager.currentRowIdx();
    // The upper bound is at least 1 because totalPage is 0 without rows and std::clamp needs a
    // lower bound no greater than the upper one. On page 1 of 3, left gives 0 and comes back to 1.
    const qint64 page =
        std::clamp<qint64>(stateManager.page() + (direction == KorvoMoveDirection::left ? -1 : 1),
                           1, std::max<qint64>(1, stateManager.totalPage()));
    stateManager.setPage(page);
    if (column && rowIdx)
        setCurrentCellInColumn(stateManager, column, *rowIdx);
}

void KorvoGridActionMoveSelectedCellFocusByPage::execute(
    const KorvoKeyManagerEvent&, KorvoGridStateManager& stateManager) const {
    if (!isVertical(direction))
        return;
    qint64 base = 0;
    // An existing far corner is the starting point, so the press extends the selection from there;
    // otherwise it starts at the current row, or at row 0 without one.
    if (const auto& corner = stateManager.currentSelectingPosition())
        base = corner->rowIdx;
    else if (const auto rowIdx = stateManager.currentRowIdx())
        base = *rowIdx;
    const qint64 rows = stateManager.rowsPerPage(base, direction);
    stateManager.moveSelectingCellByRowIdx(
        direction == KorvoMoveDirection::up ? base - rows : base + rows, direction);
}

void KorvoGridActionMoveCellFocusToEdge::execute(const KorvoKeyManagerEvent&,
                                                 KorvoGridStateManager& stateManager) const {
    if (isVertical(direction))
        stateManager.moveCurrentCellToEdgeOfRows(direction);
    else
        stateManager.moveCurrentCellToEdgeOfColumns(direction);
}

void KorvoGridActionMoveSelectedCellFocusToEdge::execute(
    const KorvoKeyManagerEvent&, KorvoGridStateManager& stateManager) const {
    if (isVertical(direction))
        stateManager.moveSelectingCellToEdgeOfRows(direction);
    else
        stateManager.moveSelectingCellToEdgeOfColumns(direction);
}

void KorvoGridActionDefaultTab::execute(const KorvoKeyManagerEvent& keyEvent,
                                        KorvoGridStateManager& stateManager) const {
    if (!stateManager.currentCell()) {
        stateManager.setCurrentCell(stateManager.firstCell(), 0);
        return;
    }
    // Saved before the move, because setCurrentCell ends editing when another cell becomes
    // current; setting the flag again afterwards reopens the editor in the new cell.
    const bool editing = stateManager.isEditing();
    stateManager.moveCurrentCell(
        keyEvent.isShiftPressed() ? KorvoMoveDirection::left : KorvoMoveDirection::right, true);
    stateManager.setEditing(editing);
}

void KorvoGridActionDefaultEnterKey::execute(const KorvoKeyManagerEvent& keyEvent,
                                             KorvoGridStateManager& stateManager) const {
    if (stateManager.isSelectMode()) {
        stateManager.handleOnSelected();
        return;
    }
    if (stateManager.isEditing()) {
        // Both steps are silent and the notifyListeners at the end reports them together.
        // setEditing has to follow the move, since a newly chosen cell starts with editing off.
        stateManager.moveCurrentCell(downOrUp(keyEvent), false, false);
        stateManager.setEditing(true, false);
    } else {
        const KorvoColumn* column = stateManager.currentColumn();
        if (!stateManager.currentCell() || (column && column->enableEditingMode))
            stateManager.toggleEditing();
        else
            stateManager.moveCurrentCell(downOrUp(keyEvent), false, false);
    }
    stateManager.notifyListeners();
}

void KorvoGridActionDefaultEscapeKey::execute(const KorvoKeyManagerEvent&,
                                              KorvoGridStateManager& stateManager) const {
    // In popup mode with an open editor this is false, so the first Escape ends editing and the
    // next one closes the popup.
    const bool closesPopup =
        stateManager.isSelectMode() ||
        (stateManager.mode() == KorvoGridMode::popup && !stateManager.isEditing());
    if (closesPopup) {
        // The default event carries no row, index or cell, which is how the receiver tells a
        // cancel from a choice. Without a handler nothing happens and the selection stays.
        if (stateManager.onSelected) {
            stateManager.clearCurrentSelecting();
            stateManager.onSelected(KorvoGridOnSelectedEvent{});
        }
        return;
    }
    if (stateManager.isEditing())
        stateManager.setEditing(false);
}

void KorvoGridActionSetEditing::execute(const KorvoKeyManagerEvent&,
                                        KorvoGridStateManager& stateManager) const {
    if (!stateManager.isEditing())
        stateManager.setEditing(true);
}

void KorvoGridActionFocusToColumnFilter::execute(const KorvoKeyManagerEvent&,
                                                 KorvoGridStateManager& stateManager) const {
    KorvoGridViewServices* view = stateManager.view();
    if (!stateManager.currentCell() || !stateManager.showColumnFilter() || !view)
        return;
    // The grid gives up its focus flag only when the view reports that the filter field took the
    // focus; otherwise the flag stays as it was.
    if (view->focusColumnFilter(stateManager.currentColumn()))
        stateManager.setKeepFocus(false);
}

void KorvoGridActionToggleColumnSort::execute(const KorvoKeyManagerEvent&,
                                              KorvoGridStateManager& stateManager) const {
    KorvoColumn* column = stateManager.currentColumn();
    // Taken before the sort, which can put another row at this index. If the current row moves
    // from 2 to 7, the cell of the row now at 2 becomes current.
    const std::optional<qint64> rowIdx = stateManager.currentRowIdx();
    if (!stateManager.currentCell() || !column || !column->enableSorting || !rowIdx)
        return;
    stateManager.toggleSortColumn(column);
    setCurrentCellInColumn(stateManager, column, *rowIdx);
}

void KorvoGridActionCopyValues::execute(const KorvoKeyManagerEvent&,
                                        KorvoGridStateManager& stateManager) const {
    if (!stateManager.isEditing() && stateManager.view())
        stateManager.view()->setClipboardText(stateManager.currentSelectingText());
}

void KorvoGridActionPasteValues::execute(const KorvoKeyManagerEvent&,
                                         KorvoGridStateManager& stateManager) const {
    // The current cell anchors the pasted block, so nothing is pasted without one; while a cell is
    // being edited the grid's own paste stays out.
    if (!stateManager.currentCell() || stateManager.isEditing() || !stateManager.view())
        return;
    const QString text = stateManager.view()->clipboardText();
    if (text.isEmpty())
        return;
    stateManager.pasteCellValue(KorvoClipboardTransformation::stringToList(text));
}

void KorvoGridActionSelectAll::execute(const KorvoKeyManagerEvent&,
                                       KorvoGridStateManager& stateManager) const {
    if (!stateManager.isEditing())
        stateManager.setAllCurrentSelecting();
}

} // namespace velmar
