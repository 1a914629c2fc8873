// The selection of the grid's state manager: a block (or run) of cells between the current cell
// and the selecting position, or a list of whole rows; and the text Control + C copies.

#include "grid/korvo_clipboard_transformation.h"
#include "grid/korvo_filter_helper.h"
#include "grid/korvo_grid_state_manager.h"
#include "grid/korvo_grid_view_services.h"

#include <algorithm>

namespace velmar {

using Op = KorvoOperation;

namespace {

// The copy holds what the cell shows: change marks are drawn as bold text, never shown.
QString shownText(const KorvoCell& cell) {
    return korvoValueText(cell.value()).remove(QLatin1String(FilterHelper::CHANGE_MARK));
}

} // namespace

// The grid's mode outranks the request: both single-select modes force none and multiSelect forces
// row, whatever the caller passes. In the other modes the requested value is taken as it is.
void KorvoGridStateManager::setSelectingMode(KorvoGridSelectingMode mode, bool notify) {
    if (_mode == KorvoGridMode::select || _mode == KorvoGridMode::selectWithOneTap)
        mode = KorvoGridSelectingMode::none;
    else if (_mode == KorvoGridMode::multiSelect)
        mode = KorvoGridSelectingMode::row;
    // Compares the mode after the override, so a request that changes nothing in effect keeps the
    // present selection and notifies nobody.
    if (mode == _selectingMode)
        return;
    _selectedRows.clear();
    _currentSelectingPosition.reset();
    _selectingMode = mode;
    notifyListeners(notify, Op::setSelectingMode);
}

void KorvoGridStateManager::setSelecting(bool flag, bool notify) {
    if (_selectingMode == KorvoGridSelectingMode::none || !_currentCell || _isSelecting == flag)
        return;
    _isSelecting = flag;
    setEditing(false, false);
    // Starting a selection drops the previous one, while ending it keeps the selected cells or
    // rows for a later copy. The inner calls pass false so that the notification below covers the
    // whole change.
    if (flag)
        clearCurrentSelecting(false);
    notifyListeners(notify, Op::setSelecting);
}

void KorvoGridStateManager::setCurrentSelectingPosition(
    std::optional<KorvoGridCellPosition> position, bool notify) {
    if (_selectingMode == KorvoGridSelectingMode::none || position == _currentSelectingPosition)
        return;
    // An invalid position is stored as no position, so passing one clears the far corner of the
    // selection.
    _currentSelectingPosition = isInvalidCellPosition(position) ? std::nullopt : position;
    // In row mode the rows follow the position: they become the range from the current row to the
    // new one, replacing rows toggled earlier. Without a current row the list stays as it was.
    if (_selectingMode == KorvoGridSelectingMode::row && _currentSelectingPosition) {
        if (const auto from = currentRowIdx())
            setCurrentSelectingRowsByRange(*from, _currentSelectingPosition->rowIdx, false);
    }
    notifyListeners(notify, Op::setCurrentSelectingPosition);
}

void KorvoGridStateManager::setCurrentSelectingPositionByCellKey(std::optional<qint64> cellKey,
                                                                 bool notify) {
    // A null key hands on an empty position, which clears the stored one.
    setCurrentSelectingPosition(cellKey ? cellPositionByCellKey(*cellKey) : std::nullopt, notify);
}

// When the view finds no position under the pointer the selection stays as it is, unlike a call to
// setCurrentSelectingPosition with an empty position, which clears it.
void KorvoGridStateManager::setCurrentSelectingPositionWithOffset(QPointF offset) {
    if (!_currentCell || !_view)
        return;
    // The view measures the rows by their real heights, so the corner is the cell under the
    // pointer whatever the rows' heights.
    if (const std::optional<KorvoGridCellPosition> position = _view->selectingPositionAt(offset))
        setCurrentSelectingPosition(position);
}

// The ends may come in either order: 5 and 2 select the four rows 2 to 5. A range that reaches
// outside the row list is ignored as a whole, not cut to fit.
void KorvoGridStateManager::setCurrentSelectingRowsByRange(qint64 from, qint64 to, bool notify) {
    if (_selectingMode != KorvoGridSelectingMode::row)
        return;
    const qint64 first = std::min(from, to);
    const qint64 last = std::max(from, to);
    if (first < 0 || last >= _rowList.length())
        return;
    // The + 1 is there because assign takes an exclusive end. The old list is replaced, not
    // extended.
    _selectedRows.assign(_rowList.begin() + first, _rowList.begin() + last + 1);
    notifyListeners(notify, Op::setCurrentSelectingRowsByRange);
}

// Drops the selected cells and rows but leaves the selecting mode and the current cell alone.
void KorvoGridStateManager::clearCurrentSelecting(bool notify) {
    _currentSelectingPosition.reset();
    _selectedRows.clear();
    notifyListeners(notify, Op::clearCurrentSelecting);
}

void KorvoGridStateManager::toggleSelectingRow(qint64 rowIdx, bool notify) {
    if (_selectingMode != KorvoGridSelectingMode::row || rowIdx < 0 || rowIdx >= _rowList.length())
        return;
    KorvoRow* row = _rowList[rowIdx];
    const qint64 key = row->key();
    // erase_if returns how many rows it removed, so 0 means the row was not selected and has to be
    // added. Rows are matched by key, not by pointer. New rows go to the end, so the list keeps
    // the order of toggling, and currentSelectingText copies in that order: toggling row 7 and
    // then row 2 puts row 7 first.
    if (std::erase_if(_selectedRows,
                      [key](const KorvoRow* selected) { return selected->key() == key; }) == 0)
        _selectedRows.push_back(row);
    notifyListeners(notify, Op::toggleSelectingRow);
}

void KorvoGridStateManager::setAllCurrentSelecting() {
    if (_rowList.isEmpty() || _columnList.isEmpty() ||
        _selectingMode == KorvoGridSelectingMode::none)
        return;
    const KorvoGridCellPosition lastCell{_columnList.length() - 1, _rowList.length() - 1};
    if (_selectingMode == KorvoGridSelectingMode::row) {
        if (!_currentCell)
            setCurrentCell(firstCell(), 0, false);
        // Stored directly instead of through setCurrentSelectingPosition, which would select from
        // the current row on: with the current cell in row 5 of 10 it would take rows 5 to 9 and
        // miss 0 to 4.
        _currentSelectingPosition = lastCell;
        setCurrentSelectingRowsByRange(0, _rowList.length() - 1);
        return;
    }
    // Outside row mode the selection spans from the current cell to the selecting position, so the
    // current cell has to move to the first cell for the span to cover the grid.
    setCurrentCell(firstCell(), 0, false);
    setEditing(false, false);
    setCurrentSelectingPosition(lastCell);
}

// Answers for the cell and horizontal modes; row mode is answered by isSelectedRow. Both corners
// need a column index, otherwise nothing counts as selected.
bool KorvoGridStateManager::isSelectedCell(const KorvoColumn* column, qint64 rowIdx) const {
    if (_selectingMode == KorvoGridSelectingMode::none ||
        _selectingMode == KorvoGridSelectingMode::row || !_currentCellPosition ||
        !_currentCellPosition->columnIdx || !_currentSelectingPosition ||
        !_currentSelectingPosition->columnIdx)
        return false;
    const std::optional<qint64> position = columnIndex(column);
    if (!position)
        return false;
    const KorvoGridCellPosition& a = *_currentCellPosition;
    const KorvoGridCellPosition& b = *_currentSelectingPosition;
    if (_selectingMode == KorvoGridSelectingMode::cell) {
        return rowIdx >= std::min(a.rowIdx, b.rowIdx) && rowIdx <= std::max(a.rowIdx, b.rowIdx) &&
               *position >= std::min(*a.columnIdx, *b.columnIdx) &&
               *position <= std::max(*a.columnIdx, *b.columnIdx);
    }
    // horizontal: a run in reading order from the top corner to the bottom one.
    const KorvoGridCellPosition& top = a.rowIdx <= b.rowIdx ? a : b;
    const KorvoGridCellPosition& bottom = a.rowIdx <= b.rowIdx ? b : a;
    if (rowIdx < top.rowIdx || rowIdx > bottom.rowIdx)
        return false;
    // Within one row the corners can lie in either column order, because top is then a even when a
    // is to the right. The columns are therefore compared by min and max.
    if (top.rowIdx == bottom.rowIdx) {
        return *position >= std::min(*a.columnIdx, *b.columnIdx) &&
               *position <= std::max(*a.columnIdx, *b.columnIdx);
    }
    // For a run from column 3 of row 1 to column 1 of row 4, row 1 is selected from column 3 on,
    // rows 2 and 3 whole, and row 4 up to column 1.
    if (rowIdx == top.rowIdx)
        return *position >= *top.columnIdx;
    if (rowIdx == bottom.rowIdx)
        return *position <= *bottom.columnIdx;
    return true;
}

// Searches the selected rows one by one, so the cost of a call grows with the size of the
// selection.
bool KorvoGridStateManager::isSelectedRow(qint64 rowKey) const {
    return _selectingMode == KorvoGridSelectingMode::row &&
           std::ranges::any_of(_selectedRows,
                               [rowKey](const KorvoRow* row) { return row->key() == rowKey; });
}

bool KorvoGridStateManager::isSelectingInteraction() const {
    if (_selectingMode == KorvoGridSelectingMode::none || !_currentCell || !_view)
        return false;
    const KorvoGridKeyPressed held = _view->keyPressed();
    return held.shift || held.ctrl;
}

// Tries three sources in turn: the selected rows in row mode, then the rectangle between the
// current cell and the selecting position, then the current cell alone. Columns are separated by
// tabs and rows by line breaks.
QString KorvoGridStateManager::currentSelectingText() const {
    std::vector<const KorvoColumn*> shown; // in display order
    for (const qint64 index : columnIndexesByShowFrozen())
        shown.push_back(_columnList[index]);
    // Written straight into one text: a copy of the whole trace makes millions of values.
    QString text;
    bool firstLine = true;
    const auto appendLine = [&](const KorvoRow* row, auto firstColumn, auto lastColumn) {
        // The exchange yields true on the first call and false afterwards, so a line break goes
        // before each line but the first. Testing for an empty text would not do, since the first
        // line may itself be empty.
        if (!std::exchange(firstLine, false))
            text.append(u'\n');
        for (auto column = firstColumn; column != lastColumn; ++column) {
            // The tab is written before the cell is looked up, so a missing cell leaves an empty
            // field and later columns keep their place.
            if (column != firstColumn)
                text.append(u'\t');
            if (const KorvoCell* cell = row->cell((*column)->field))
                KorvoClipboardTransformation::appendValue(text, shownText(*cell));
        }
    };
    if (_selectingMode == KorvoGridSelectingMode::row && !_selectedRows.empty()) {
        for (const KorvoRow* row : _selectedRows)
            appendLine(row, shown.cbegin(), shown.cend());
        return text;
    }
    if (!_currentCellPosition || !_currentCellPosition->columnIdx)
        return {};
    if (!_currentSelectingPosition || !_currentSelectingPosition->columnIdx)
        return _currentCell ? shownText(*_currentCell) : QString();
    const KorvoGridCellPosition& a = *_currentCellPosition;
    const KorvoGridCellPosition& b = *_currentSelectingPosition;
    // Limits the last column to those on display: corners at columns 2 and 5 with five columns
    // shown copy 2 to 4.
    const qint64 lastColumn =
        std::min<qint64>(std::max(*a.columnIdx, *b.columnIdx), qint64(shown.size()) - 1);
    const auto first = shown.cbegin() + std::min(*a.columnIdx, *b.columnIdx);
    const auto end = shown.cbegin() + lastColumn + 1;
    for (qint64 rowIdx = std::min(a.rowIdx, b.rowIdx); rowIdx <= std::max(a.rowIdx, b.rowIdx);
         ++rowIdx) {
        // An index without a row is skipped and leaves no blank line.
        if (const KorvoRow* row = getRowByIdx(rowIdx))
            appendLine(row, first, end);
    }
    return text;
}

void KorvoGridStateManager::handleAfterSelectingRow(KorvoCell* cell, const QVariant& value) {
    changeCellValue(cell, value, true, false, false);
    setKeepFocus(true, false);
    // Sent after both calls above, whether or not they changed anything.
    notifyListeners(true, Op::handleAfterSelectingRow);
}

} // namespace velmar
