// Keyboard moves and focus of the grid's state manager: the current cell or the selection's far
// corner one step, by a page or to an edge, each brought into view; and the keep-focus flag.

#include "grid/korvo_grid_event.h"
#include "grid/korvo_grid_event_manager.h"
#include "grid/korvo_grid_state_manager.h"
#include "grid/korvo_grid_view_services.h"

#include <algorithm>

namespace velmar {

using Op = KorvoOperation;

namespace {

bool isHorizontal(KorvoMoveDirection direction) {
    return direction == KorvoMoveDirection::left || direction == KorvoMoveDirection::right;
}

// The comparison gives 1 for right and 0 for up and down, so a vertical move adds nothing to the
// column: left is -1, right 1, up 0.
qint64 columnStep(KorvoMoveDirection direction) {
    return direction == KorvoMoveDirection::left ? -1 : direction == KorvoMoveDirection::right;
}

// The row counterpart of columnStep(): up is -1, down 1, left and right 0.
qint64 rowStep(KorvoMoveDirection direction) {
    return direction == KorvoMoveDirection::up ? -1 : direction == KorvoMoveDirection::down;
}

} // namespace

void KorvoGridStateManager::scrollToEdge(KorvoMoveDirection direction) {
    if (_view)
        _view->scrollToEdge(direction);
}

void KorvoGridStateManager::scrollByRow(KorvoMoveDirection direction, qint64 rowIdx) {
    if (_view)
        _view->moveScrollByRow(direction, rowIdx);
}

void KorvoGridStateManager::scrollByColumn(KorvoMoveDirection direction, qint64 columnIdx) {
    if (_view)
        _view->moveScrollByColumn(direction, columnIdx);
}

qint64 KorvoGridStateManager::rowsPerPage(qint64 rowIdx, KorvoMoveDirection direction) const {
    // At least one row, so a page key still moves when the view reports none or there is no view.
    return _view ? std::max<qint64>(1, _view->rowsPerPage(rowIdx, direction)) : 1;
}

// Moves one step: checks that the move is allowed, finds the neighbouring column and row, makes
// their cell current and then scrolls. It does nothing without a current cell whose column
// position is known. force skips only the editing check, not the check for the grid's edge.
void KorvoGridStateManager::moveCurrentCell(KorvoMoveDirection direction, bool force, bool notify) {
    if (!_currentCell || !_currentCellPosition || !_currentCellPosition->columnIdx)
        return;
    if (!force && _isEditing && isHorizontal(direction)) {
        // An open text editor keeps Arrow Left and Right for its cursor.
        const KorvoColumn* column = currentColumn();
        // Select columns and read-only columns let the move through even while editing; without a
        // known column the key stays with the editor.
        if (!column || !(column->type.isSelect() || column->readOnly))
            return;
    }
    const KorvoGridCellPosition from = *_currentCellPosition;
    if (canNotMoveCell(from, direction)) {
        // A refused move leaves the cell as it is and is posted as an event, so that listeners can
        // react to the edge; without an event manager it passes silently.
        if (_eventManager)
            _eventManager->addEvent(
                std::make_shared<KorvoGridCannotMoveCurrentCellEvent>(from, direction));
        return;
    }
    const qint64 rowIdx = from.rowIdx + rowStep(direction);
    const KorvoColumn* column = columnAtDisplayPosition(*from.columnIdx + columnStep(direction));
    const KorvoRow* row = getRowByIdx(rowIdx);
    if (!column || !row)
        return;
    setCurrentCell(row->cell(column->field), rowIdx, notify);
    // The scroll calls get the index the move started from, not the new one: a step down from row
    // 4 makes row 5 current and calls scrollByRow(down, 4).
    if (isHorizontal(direction))
        scrollByColumn(direction, *from.columnIdx);
    else
        scrollByRow(direction, from.rowIdx);
}

void KorvoGridStateManager::moveSelectingCell(KorvoMoveDirection direction) {
    // The selection grows from its far corner; when there is none yet, it starts at the current
    // cell.
    const std::optional<KorvoGridCellPosition> base =
        _currentSelectingPosition ? _currentSelectingPosition : _currentCellPosition;
    // The lines below read base and its column index without a check of their own, so they rely on
    // this call to refuse a missing one.
    if (canNotMoveCell(base, direction))
        return;
    setCurrentSelectingPosition(KorvoGridCellPosition{*base->columnIdx + columnStep(direction),
                                                      base->rowIdx + rowStep(direction)});
    if (isHorizontal(direction))
        scrollByColumn(direction, *base->columnIdx);
    else
        scrollByRow(direction, base->rowIdx);
}

// Jumps to a row in the current column, or in the first column when none is current. direction
// does not choose the row, it only tells the scrolling which way the jump went; a horizontal one
// is refused.
void KorvoGridStateManager::moveCurrentCellByRowIdx(qint64 rowIdx, KorvoMoveDirection direction) {
    if (isHorizontal(direction) || _rowList.isEmpty() || _columnList.isEmpty())
        return;
    // A page jump may overshoot either end: with 100 rows, 120 becomes 99 and -5 becomes 0.
    rowIdx = std::clamp<qint64>(rowIdx, 0, _rowList.length() - 1);
    const KorvoColumn* column = currentColumn();
    if (!column)
        column = _columnList[0];
    setCurrentCell(_rowList[rowIdx]->cell(column->field), rowIdx);
    // scrollByRow() takes the row before the step, so the jump is presented as a single step into
    // its target: arriving at row 10 passes 11 when going up and 9 when going down.
    scrollByRow(direction, direction == KorvoMoveDirection::up ? rowIdx + 1 : rowIdx - 1);
}

// Moves only the far corner's row. Its column comes from the existing far corner, or from the
// current cell when the selection is just starting; the current cell itself stays put.
void KorvoGridStateManager::moveSelectingCellByRowIdx(qint64 rowIdx, KorvoMoveDirection direction) {
    if (isHorizontal(direction) || _rowList.isEmpty() || !_currentCellPosition)
        return;
    rowIdx = std::clamp<qint64>(rowIdx, 0, _rowList.length() - 1);
    const std::optional<qint64> columnIdx = _currentSelectingPosition
                                                ? _currentSelectingPosition->columnIdx
                                                : _currentCellPosition->columnIdx;
    setCurrentSelectingPosition(KorvoGridCellPosition{columnIdx, rowIdx});
    scrollByRow(direction, direction == KorvoMoveDirection::up ? rowIdx + 1 : rowIdx - 1);
}

// Goes to the first or last column in display order and stays in the same row. An open editor
// blocks it unless force is set.
void KorvoGridStateManager::moveCurrentCellToEdgeOfColumns(KorvoMoveDirection direction,
                                                           bool force) {
    if (!isHorizontal(direction) || (_isEditing && !force) || !_currentCellPosition ||
        _columnList.isEmpty())
        return;
    const qint64 rowIdx = _currentCellPosition->rowIdx;
    KorvoColumn* column = columnAtDisplayPosition(
        direction == KorvoMoveDirection::left ? 0 : _columnList.length() - 1);
    const KorvoRow* row = getRowByIdx(rowIdx);
    if (!column || !row)
        return;
    setCurrentCell(row->cell(column->field), rowIdx);
    // A column in a shown frozen pane does not scroll sideways, so going to it leaves the body's
    // scroll position alone.
    if (!(showFrozenColumn() && column->frozen != KorvoColumnFrozen::none))
        scrollToEdge(direction);
}

// Goes to the first or last row and keeps the current column, or takes the first column when none
// is current. Unlike the move to a column edge, it cannot be forced while editing.
void KorvoGridStateManager::moveCurrentCellToEdgeOfRows(KorvoMoveDirection direction) {
    if (isHorizontal(direction) || _isEditing || _rowList.isEmpty() || _columnList.isEmpty())
        return;
    const KorvoColumn* column = currentColumn();
    if (!column)
        column = _columnList[0];
    const qint64 rowIdx = direction == KorvoMoveDirection::up ? 0 : _rowList.length() - 1;
    setCurrentCell(_rowList[rowIdx]->cell(column->field), rowIdx);
    scrollToEdge(direction);
}

// Puts the far corner in the first or last column and keeps its row, which is the current cell's
// row when no far corner is set yet.
void KorvoGridStateManager::moveSelectingCellToEdgeOfColumns(KorvoMoveDirection direction) {
    if (!isHorizontal(direction) || _isEditing || !_currentCell || !_currentCellPosition)
        return;
    const qint64 rowIdx = _currentSelectingPosition ? _currentSelectingPosition->rowIdx
                                                    : _currentCellPosition->rowIdx;
    setCurrentSelectingPosition(KorvoGridCellPosition{
        direction == KorvoMoveDirection::left ? 0 : _columnList.length() - 1, rowIdx});
    scrollToEdge(direction);
}

// Puts the far corner in the first or last row and keeps its column, which is the current cell's
// column when no far corner is set yet.
void KorvoGridStateManager::moveSelectingCellToEdgeOfRows(KorvoMoveDirection direction) {
    if (isHorizontal(direction) || _isEditing || !_currentCell || !_currentCellPosition)
        return;
    const std::optional<qint64> columnIdx = _currentSelectingPosition
                                                ? _currentSelectingPosition->columnIdx
                                                : _currentCellPosition->columnIdx;
    setCurrentSelectingPosition(KorvoGridCellPosition{
        columnIdx, direction == KorvoMoveDirection::up ? 0 : _rowList.length() - 1});
    scrollToEdge(direction);
}

// ---- focus ----

bool KorvoGridStateManager::hasFocus() const {
    // The flag alone is not enough: the view's focus node must really hold the focus too.
    return _keepFocus && _view && _view->hasFocusNode();
}

void KorvoGridStateManager::setKeepFocus(bool flag, bool notify) {
    // Returns early only when the real focus agrees with the flag. If the flag is true but the
    // focus went elsewhere, hasFocus() is false and setting true again asks for the focus once
    // more.
    if (flag == _keepFocus && _keepFocus == hasFocus())
        return;
    _keepFocus = flag;
    // Clearing the flag does not take the focus from the view; it only makes hasFocus() answer
    // false.
    if (flag && _view)
        _view->requestFocus();
    notifyListeners(notify, Op::setKeepFocus);
}

// Moves the focus to the next column filter in display order, or to the previous one when
// reversed. It does not wrap round: with no further filter on that side, focus and scroll position
// stay as they are.
void KorvoGridStateManager::nextFocusOfColumnFilter(const KorvoColumn* column, bool reversed) {
    if (!column || !column->enableFilterMenuItem || !_view)
        return;
    const qint64 count = _columnList.length();
    const std::optional<qint64> from = columnIndex(column);
    if (!from)
        return;
    const qint64 step = reversed ? -1 : 1;
    // With columns A, B and C where B has no filter, going forward from A skips position 1,
    // focuses C at position 2 and calls scrollByColumn(right, 1), the position just before the
    // target.
    for (qint64 position = *from + step; position >= 0 && position < count; position += step) {
        const KorvoColumn* target = columnAtDisplayPosition(position);
        if (!target->enableFilterMenuItem)
            continue;
        _view->focusColumnFilter(target);
        scrollByColumn(reversed ? KorvoMoveDirection::left : KorvoMoveDirection::right,
                       position - step);
        return;
    }
}

} // namespace velmar
