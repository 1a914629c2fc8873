// The row operations of the state manager: inserting, appending, prepending, moving and removing
// rows, check marks, and the sortIdx numbering that lets a sorted grid return to the given order.
#include "grid/korvo_grid_state_manager.h"

#include "grid/korvo_row_disposal.h"

#include <QSet>

#include <algorithm>

namespace velmar {

using Op = KorvoOperation;

std::optional<qint64> KorvoGridStateManager::currentRowIdx() const {
    return _currentCellPosition ? std::optional<qint64>(_currentCellPosition->rowIdx)
                                : std::nullopt;
}

KorvoRow* KorvoGridStateManager::currentRow() const {
    return getRowByIdx(currentRowIdx());
}

// Gives null for a missing or out-of-range index, so callers may pass a position that no longer
// fits the shown rows.
KorvoRow* KorvoGridStateManager::getRowByIdx(std::optional<qint64> rowIdx) const {
    if (!rowIdx || *rowIdx < 0 || *rowIdx >= _rowList.length())
        return nullptr;
    return _rowList[*rowIdx];
}

// Answers true when all shown rows are checked, false when none is, also for an empty list, and no
// value for a mixture. It stops at the first row that proves the mixture.
std::optional<bool> KorvoGridStateManager::tristateCheckedRow() const {
    bool anyChecked = false;
    bool anyUnchecked = false;
    for (const KorvoRow* row : _rowList) {
        (row->checked() ? anyChecked : anyUnchecked) = true;
        if (anyChecked && anyUnchecked)
            return std::nullopt;
    }
    return anyChecked;
}

// Hands the rows to _ownedRows, which owns them from here on; the lists and selections hold plain
// pointers. Null entries are skipped, so the result may be shorter than the input, and callers
// count the result.
std::vector<KorvoRow*> KorvoGridStateManager::adoptRows(Rows rows) {
    std::vector<KorvoRow*> adopted;
    adopted.reserve(rows.size());
    for (auto& row : rows) {
        if (row)
            adopted.push_back(_ownedRows.adopt(std::move(row)));
    }
    return adopted;
}

// Numbers the rows upwards from firstSortIdx, marks them as added and initializes them for the
// whole original column list, not just the shown columns. The caller must have made room in the
// numbering before.
void KorvoGridStateManager::prepareNewRows(std::span<KorvoRow* const> rows, qint64 firstSortIdx) {
    qint64 sortIdx = firstSortIdx;
    for (KorvoRow* row : rows) {
        row->setSortIdx(sortIdx++);
        row->setState(KorvoRowState::added);
    }
    const auto& allColumns = _columnList.originalList();
    initializeRows(allColumns, rows, false);
}

// Places rows already adopted and gives them the numbers that fit their place. With rows numbered
// 0, 1, 2, inserting two at index 1 takes 1 as the first number, moves the old 1 and 2 to 3 and 4,
// and raises _sortIdxEnd from 3 to 5. It does not notify; the callers do.
void KorvoGridStateManager::insertAdoptedRows(qint64 rowIdx, std::vector<KorvoRow*> rows) {
    if (rows.empty())
        return;
    const qint64 shown = _rowList.length();
    const qint64 insertIdx = std::clamp<qint64>(rowIdx, 0, shown);
    const bool appending = shown > 0 && rowIdx >= shown;
    // The row whose number decides the new ones: the row now at the insertion point, whose number
    // is taken over, or the last shown row when appending, whose number is followed. With no row
    // shown, numbering starts at 0.
    const KorvoRow* base =
        appending ? _rowList.last() : (shown > 0 ? _rowList[insertIdx] : nullptr);
    const qint64 firstSortIdx = base ? base->sortIdx() + (appending ? 1 : 0) : 0;
    const qint64 count = qint64(rows.size());

    // Make room in the numbering: every row at or after the first new number moves up. Numbers
    // stay unique even when the insertion point is a page or filter boundary, not the end.
    if (firstSortIdx < _sortIdxEnd) {
        // Goes through the original list, so rows hidden by a filter or on another page make room
        // too.
        for (KorvoRow* row : _rowList.originalList()) {
            if (row->sortIdx() >= firstSortIdx)
                row->setSortIdx(row->sortIdx() + count);
        }
        _sortIdxEnd += count;
    } else {
        _sortIdxEnd = firstSortIdx + count;
    }

    // Only after the shift above, and before the rows join the list, so the shift cannot move
    // their numbers.
    prepareNewRows(rows, firstSortIdx);
    _rowList.insertAll(insertIdx, std::move(rows));
    if (isPaginated())
        resetPage(true, false);
}

void KorvoGridStateManager::insertRows(qint64 rowIdx, Rows rows, bool notify) {
    std::vector<KorvoRow*> added = adoptRows(std::move(rows));
    // Counted before the vector is moved away, and after null rows were dropped.
    const qint64 count = qint64(added.size());
    insertAdoptedRows(rowIdx, std::move(added));
    if (_currentCell)
        updateCurrentCellPosition(false);
    // A far corner at or below the insertion point moves down with its row; one above it stays.
    if (_currentSelectingPosition && _currentSelectingPosition->rowIdx >= rowIdx)
        _currentSelectingPosition->rowIdx += count;
    notifyListeners(notify, Op::insertRows);
}

void KorvoGridStateManager::appendRows(Rows rows) {
    std::vector<KorvoRow*> added = adoptRows(std::move(rows));
    if (!added.empty()) {
        // New rows follow the highest number in use, hidden rows included; an empty list starts
        // again at 0.
        const qint64 firstSortIdx = _rowList.originalLength() == 0 ? 0 : _sortIdxEnd;
        prepareNewRows(added, firstSortIdx);
        _sortIdxEnd = firstSortIdx + qint64(added.size());
        _rowList.addAll(std::move(added));
        if (isPaginated())
            resetPage(true, false);
    }
    notifyListeners(true, Op::appendRows);
}

void KorvoGridStateManager::prependRows(Rows rows) {
    std::vector<KorvoRow*> added = adoptRows(std::move(rows));
    const qint64 count = qint64(added.size());
    double offset = 0;
    // Rows 30 and 40 high give 31 + 41 = 72, the height by which the old rows are pushed down.
    for (const KorvoRow* row : added)
        offset += row->heigth().value_or(DEFAULT_ROW_HEIGHT) + 1; // and the row's border
    insertAdoptedRows(0, std::move(added));
    // The current cell stays the same cell, so its row index grows by the number of rows put
    // before it, and a scroll by their height is requested.
    if (_currentCell && _currentCellPosition) {
        setCurrentCellPosition(KorvoGridCellPosition{_currentCellPosition->columnIdx,
                                                     _currentCellPosition->rowIdx + count},
                               false);
        emit scrollByDirectionRequested(KorvoMoveDirection::up, offset);
    }
    if (_currentSelectingPosition)
        _currentSelectingPosition->rowIdx += count;
    notifyListeners(true, Op::prependRows);
}

// Current cell and selected rows are cleared of these rows before the rows are destroyed, because
// they hold plain pointers to them. Callers must already have taken the rows out of _rowList.
void KorvoGridStateManager::destroyRows(const std::vector<KorvoRow*>& rows) {
    if (rows.empty())
        return;
    const QSet<const KorvoRow*> gone(rows.begin(), rows.end());
    if (_currentCell && gone.contains(_currentCell->row()))
        clearCurrentCell(false);
    std::erase_if(_selectedRows, [&](const KorvoRow* row) { return gone.contains(row); });
    for (const KorvoRow* row : rows)
        _ownedRows.destroy(row);
}

void KorvoGridStateManager::removeCurrentRow() {
    // A position left stale by a change of filter or page names no row: nothing to remove.
    KorvoRow* row = getRowByIdx(currentRowIdx());
    if (!row)
        return;
    // The current state is reset while the row still exists, then the row leaves the list, and
    // only then is it destroyed.
    resetCurrentState(false);
    _rowList.removeFromOriginal(row);
    destroyRows({row});
    notifyListeners(true, Op::removeCurrentRow);
}

// Removes rows from the original list, so rows not shown at the moment go too. The current state
// is reset only when the current row is among them.
void KorvoGridStateManager::removeRows(std::span<KorvoRow* const> rows, bool notify) {
    if (rows.empty())
        return;
    const QSet<const KorvoRow*> keys(rows.begin(), rows.end());
    if (const KorvoRow* current = currentRow(); current && keys.contains(current))
        resetCurrentState(false);
    // Removal shifts row indexes: a far corner in row 5 belongs in row 3 once two rows above it
    // are gone. Its cell's key is noted here and looked up again afterwards.
    std::optional<qint64> selectingCellKey;
    if (_currentSelectingPosition && _currentSelectingPosition->columnIdx) {
        if (const KorvoCell* cell =
                cellAt(*_currentSelectingPosition->columnIdx, _currentSelectingPosition->rowIdx))
            selectingCellKey = cell->key();
    }
    const auto removed =
        _rowList.removeWhereFromOriginal([&](KorvoRow* const& row) { return keys.contains(row); });
    // Destroys what the list really gave up, not what was asked for, so a pointer that was not in
    // the list is left alone.
    destroyRows(removed);
    updateCurrentCellPosition(false);
    setCurrentSelectingPositionByCellKey(selectingCellKey, false);
    notifyListeners(notify, Op::removeRows);
}

// Pointers are dropped from the current state, the list and the selection before the rows are
// released and disposed of. Numbering starts again at 0.
void KorvoGridStateManager::removeAllRows(bool notify) {
    if (_rowList.originalLength() == 0)
        return;
    resetCurrentState(false);
    _rowList.clearFromOriginal();
    _selectedRows.clear();
    disposeRows(_ownedRows.releaseAll());
    _sortIdxEnd = 0;
    notifyListeners(notify, Op::removeAllRows);
}

void KorvoGridStateManager::setRowChecked(KorvoRow* row, bool flag, bool notify) {
    // A row that is not in the list is ignored, without a notification.
    if (!_rowList.contains(row))
        return;
    row->setChecked(flag);
    notifyListeners(notify, Op::setRowChecked);
}

// Changes the shown rows only; rows hidden by a filter keep their marks.
void KorvoGridStateManager::toggleAllRowChecked(bool flag, bool notify) {
    for (KorvoRow* row : _rowList)
        row->setChecked(flag);
    notifyListeners(notify, Op::toggleAllRowChecked);
}

// Moves rows to a new place and makes the resulting order the given one. Rows the grid does not
// own and repeated rows are skipped, and the moved rows keep the order in which they were passed.
void KorvoGridStateManager::moveRowsByIndex(std::span<KorvoRow* const> rows,
                                            std::optional<qint64> index, bool notify) {
    if (rows.empty() || !index)
        return;
    std::vector<KorvoRow*> moved;
    for (KorvoRow* row : rows) {
        if (_ownedRows.owns(row) && std::find(moved.begin(), moved.end(), row) == moved.end())
            moved.push_back(row);
    }
    if (moved.empty())
        return;
    const qint64 count = qint64(moved.size());
    qint64 target = *index;
    // Keeps the moved block within the list: with five rows, moving two to index 4 gives target 3,
    // so they become the last two.
    if (target + count > _rowList.length())
        target = _rowList.length() - count;
    if (isPaginated() && _page > 1 && target + pageRangeFrom() > _rowList.originalLength() - 1)
        target = _rowList.originalLength() - 1;
    target = std::max<qint64>(target, 0); // more rows moved than shown: they go to the top

    const QSet<const KorvoRow*> keys(moved.begin(), moved.end());
    // Taken out before they are put back, so target counts in the list without them: moving A and
    // B of A B C D E to 3 leaves C D E and ends as C D E A B.
    _rowList.removeWhereFromOriginal([&](KorvoRow* const& row) { return keys.contains(row); });
    _rowList.insertAll(target, moved);

    // Renumbers the whole original list from 0, hidden rows included, so a later return to the
    // given order keeps this move. _sortIdxEnd then equals the number of rows.
    qint64 sortIdx = 0;
    for (KorvoRow* row : _rowList.originalList())
        row->setSortIdx(sortIdx++);
    _sortIdxEnd = sortIdx;

    updateCurrentCellPosition(false);
    notifyListeners(notify, Op::moveRowsByIndex);
}

void KorvoGridStateManager::setRowGroup(bool notify) {
    // Rows are never grouped here: they are flat already; only the page is brought into range.
    if (isPaginated())
        resetPage(true, false);
    notifyListeners(notify, Op::setRowGroup);
}

} // namespace velmar
