// The column operations of the state manager: derived column lists, freezing, moving, inserting,
// removing, hiding, sorting and resizing.
#include "grid/korvo_grid_state_manager.h"

#include "grid/korvo_resize.h"

#include <QSet>

#include <algorithm>

namespace velmar {

using Op = KorvoOperation;

namespace {

double widthOf(const std::vector<KorvoColumn*>& columns) {
    double sum = 0;
    for (const KorvoColumn* column : columns)
        sum += column->width;
    return sum;
}

bool isFrozen(const KorvoColumn* column) {
    return column->frozen != KorvoColumnFrozen::none;
}

} // namespace

// A snapshot of the shown columns in list order. It does not follow later changes of the list, and
// its pointers are valid as long as the columns are.
std::vector<KorvoColumn*> KorvoGridStateManager::columns() const {
    return {_columnList.begin(), _columnList.end()};
}

// The identity order 0, 1, 2 and so on, in the same form as columnIndexesForShowFrozen so that
// callers can use either.
std::vector<qint64> KorvoGridStateManager::columnIndexes() const {
    std::vector<qint64> indexes(_columnList.length());
    for (qsizetype i = 0; i < qsizetype(indexes.size()); ++i)
        indexes[i] = i;
    return indexes;
}

// One pass per side gathers the list indexes in display order, keeping list order within a side.
// For A (none), B (start), C (end), D (none) the result is 1, 0, 3, 2: B, A, D, C.
std::vector<qint64> KorvoGridStateManager::columnIndexesForShowFrozen() const {
    std::vector<qint64> indexes;
    indexes.reserve(_columnList.length());
    for (const KorvoColumnFrozen frozen :
         {KorvoColumnFrozen::start, KorvoColumnFrozen::none, KorvoColumnFrozen::end}) {
        for (qsizetype i = 0; i < _columnList.length(); ++i) {
            if (_columnList[i]->frozen == frozen)
                indexes.push_back(i);
        }
    }
    return indexes;
}

// The one place that decides between list order and display order. columnIndex and
// columnAtDisplayPosition both build on it, which keeps them inverse to each other.
std::vector<qint64> KorvoGridStateManager::columnIndexesByShowFrozen() const {
    return showFrozenColumn() ? columnIndexesForShowFrozen() : columnIndexes();
}

std::vector<KorvoColumn*> KorvoGridStateManager::leftFrozenColumns() const {
    std::vector<KorvoColumn*> result;
    std::copy_if(_columnList.begin(), _columnList.end(), std::back_inserter(result),
                 [](auto* column) { return column->frozen == KorvoColumnFrozen::start; });
    return result;
}

std::vector<KorvoColumn*> KorvoGridStateManager::rightFrozenColumns() const {
    std::vector<KorvoColumn*> result;
    std::copy_if(_columnList.begin(), _columnList.end(), std::back_inserter(result),
                 [](auto* column) { return column->frozen == KorvoColumnFrozen::end; });
    return result;
}

std::vector<KorvoColumn*> KorvoGridStateManager::bodyColumns() const {
    std::vector<KorvoColumn*> result;
    std::copy_if(_columnList.begin(), _columnList.end(), std::back_inserter(result),
                 [](auto* column) { return column->frozen == KorvoColumnFrozen::none; });
    return result;
}

// Summed from the current widths at each call, so a resize leaves no stored total to update.
double KorvoGridStateManager::leftFrozenColumnsWidth() const {
    return widthOf(leftFrozenColumns());
}

double KorvoGridStateManager::rightFrozenColumnsWidth() const {
    return widthOf(rightFrozenColumns());
}

double KorvoGridStateManager::bodyColumnsWidth() const {
    return widthOf(bodyColumns());
}

// Found through the cell's position, not through the cell itself. The position must therefore be
// brought up to date when the column order changes, as moveColumn does.
KorvoColumn* KorvoGridStateManager::currentColumn() const {
    if (!_currentCell || !_currentCellPosition || !_currentCellPosition->columnIdx)
        return nullptr;
    return columnAtDisplayPosition(*_currentCellPosition->columnIdx);
}

std::optional<QString> KorvoGridStateManager::currentColumnField() const {
    const KorvoColumn* column = currentColumn();
    return column ? std::optional<QString>(column->field) : std::nullopt;
}

// Looks through the shown columns, so a hidden column that still carries a sort mark is not found.
KorvoColumn* KorvoGridStateManager::getSortedColumn() const {
    const auto found = std::find_if(_columnList.begin(), _columnList.end(), [](auto* column) {
        return column->sort != KorvoColumnSort::none;
    });
    return found == _columnList.end() ? nullptr : *found;
}

// The display position, not the list index, and matched by field. With B, A, D, C on display and
// the list A, B, C, D, the answer for A is 1. A hidden column has none.
std::optional<qint64> KorvoGridStateManager::columnIndex(const KorvoColumn* column) const {
    if (!column)
        return std::nullopt;
    const std::vector<qint64> order = columnIndexesByShowFrozen();
    for (qsizetype position = 0; position < qsizetype(order.size()); ++position) {
        if (_columnList[order[position]]->field == column->field)
            return position;
    }
    return std::nullopt;
}

KorvoColumn* KorvoGridStateManager::columnAtDisplayPosition(qint64 columnIdx) const {
    const std::vector<qint64> order = columnIndexesByShowFrozen();
    // A position past either end gives null instead of reading outside the order.
    if (columnIdx < 0 || columnIdx >= qint64(order.size()))
        return nullptr;
    return _columnList[order[columnIdx]];
}

// ---- limits ----

bool KorvoGridStateManager::frozenWidthLimit(KorvoColumnFrozen frozen, double width) const {
    // Before the first layout the width is unknown and nothing is refused.
    return frozen != KorvoColumnFrozen::none && _maxWidth &&
           !enoughFrozenColumnsWidth(*_maxWidth - width);
}

// Tells whether freezing must be refused. A column that is already frozen would be released by the
// toggle, which takes no further frozen width, so it is not limited.
bool KorvoGridStateManager::limitToggleFrozenColumn(const KorvoColumn* column,
                                                    KorvoColumnFrozen frozen) const {
    if (isFrozen(column))
        return false;
    return frozenWidthLimit(frozen, column->width);
}

// A moved column takes on the target's side, so the target's frozen value is the one tested. A
// column already frozen adds no new frozen width.
bool KorvoGridStateManager::limitMoveColumn(const KorvoColumn* column,
                                            const KorvoColumn* targetColumn) const {
    if (isFrozen(column))
        return false;
    return frozenWidthLimit(targetColumn->frozen, column->width);
}

// Hiding frees width and is not limited. For showing, accumulateWidth adds the width of other
// columns that return along with this one.
bool KorvoGridStateManager::limitHideColumn(const KorvoColumn* column, bool hide,
                                            double accumulateWidth) const {
    if (hide)
        return false;
    return frozenWidthLimit(column->frozen, column->width + accumulateWidth);
}

// Shrinking is not limited. Growth is tested with the offset alone, as the present width is
// already in use: from 100 to 130 asks for 30 more.
bool KorvoGridStateManager::limitResizeColumn(const KorvoColumn* column, double offset) const {
    if (offset <= 0)
        return false;
    return frozenWidthLimit(column->frozen, offset);
}

// ---- operations ----

void KorvoGridStateManager::toggleFrozenColumn(KorvoColumn* column, KorvoColumnFrozen frozen) {
    if (!column || !_ownedColumns.owns(column) || limitToggleFrozenColumn(column, frozen))
        return;
    // A frozen column is released whatever side was asked for: a column frozen at the start and
    // toggled with end becomes unfrozen, and a second call is needed to freeze it at the end.
    column->frozen = isFrozen(column) ? KorvoColumnFrozen::none : frozen;
    resetCurrentState(false);
    resetShowFrozenColumn();
    notifyListeners(true, Op::toggleFrozenColumn);
}

// The indexes come in the order of the argument, not of the list, and columns that are not shown
// are left out. In the list A, B, C, asking for C and A gives 2, 0. A column named twice gets its
// index in both places.
std::vector<qint64>
KorvoGridStateManager::findIndexOfColumns(std::span<const KorvoColumn* const> columns) const {
    std::vector<std::optional<qint64>> found(columns.size());
    qsizetype remaining = qsizetype(columns.size());
    for (qsizetype i = 0; i < _columnList.length() && remaining > 0; ++i) {
        for (size_t c = 0; c < columns.size(); ++c) {
            if (!found[c] && columns[c]->key() == _columnList[i]->key()) {
                found[c] = i;
                --remaining;
            }
        }
    }
    std::vector<qint64> indexes;
    for (const auto& index : found) {
        if (index)
            indexes.push_back(*index);
    }
    return indexes;
}

// Puts the column at the target's place and on the target's side. What differs by case is whether
// it lands before or after the target.
void KorvoGridStateManager::moveColumn(KorvoColumn* column, KorvoColumn* targetColumn) {
    if (!column || !targetColumn || limitMoveColumn(column, targetColumn))
        return;
    const KorvoColumn* const pair[] = {column, targetColumn};
    const std::vector<qint64> indexes = findIndexOfColumns(pair);
    // Fewer than two indexes means that one of the columns is not shown or not in this grid. The
    // pair could then not be told apart, so nothing is moved.
    if (indexes.size() != 2)
        return;
    const qint64 i = indexes[0];
    const qint64 t = indexes[1];

    // Between columns of the same side, index t lands behind the target when moving right and
    // before it when moving left. Across sides, list order and display order can disagree, and the
    // index is corrected by one. With the list E (end), B (none), moving B onto E has i = 1 and t
    // = 0; B has to come to the right of E, so it goes in at 1, giving E, B.
    qint64 insertIdx = t;
    if (column->frozen == targetColumn->frozen)
        insertIdx = t;
    else if (targetColumn->frozen == KorvoColumnFrozen::end && t < i)
        insertIdx = t + 1;
    else if (targetColumn->frozen == KorvoColumnFrozen::start && i < t)
        insertIdx = t - 1;
    else if (column->frozen == KorvoColumnFrozen::start && t < i)
        insertIdx = t + 1;
    else if (column->frozen == KorvoColumnFrozen::end && i < t)
        insertIdx = t - 1;

    // Set after the cases above, since they compare the column's old side with the target's.
    column->frozen = targetColumn->frozen;
    // insertIdx counts in the list without the column, so the removal has to come first.
    _columnList.removeAt(i);
    _columnList.insert(insertIdx, column);
    updateCurrentCellPosition(false);
    resetShowFrozenColumn();
    notifyListeners(true, Op::moveColumn);
}

void KorvoGridStateManager::insertColumns(qint64 columnIdx, Columns columns) {
    // An index equal to the number of shown columns is valid and appends.
    if (columns.empty() || columnIdx < 0 || columnIdx > _columnList.length())
        return;
    // Columns of one call are tested together, as none of them is in the list yet. With frozen
    // columns of 200 and 300, the second is tested with 500; if that is too wide it goes in
    // unfrozen and adds nothing to the sum.
    double frozenSum = 0;
    for (const auto& column : columns) {
        if (!isFrozen(column.get()))
            continue;
        if (frozenWidthLimit(column->frozen, column->width + frozenSum))
            column->frozen = KorvoColumnFrozen::none;
        else
            frozenSum += column->width;
    }
    std::vector<KorvoColumn*> added;
    // Ownership passes to the grid here, and the list and the cells work with the plain pointers
    // from then on.
    for (auto& column : columns)
        added.push_back(_ownedColumns.adopt(std::move(column)));

    // The current cell may be replaced below: forget it before any cell goes.
    resetCurrentState(false);
    // The shown count can be below the full count. With three shown and one hidden column, index 3
    // still goes through insertAll; with four shown and none hidden, index 4 appends.
    if (columnIdx < _columnList.originalLength())
        _columnList.insertAll(columnIdx, added);
    else
        _columnList.addAll(added);
    fillCellsInRows(added);
    resetShowFrozenColumn();
    notifyListeners(true, Op::insertColumns);
}

// Goes through the original list so that rows the filter hides get their cells too; otherwise they
// would lack them when the filter is lifted.
void KorvoGridStateManager::fillCellsInRows(std::span<KorvoColumn* const> columns) {
    for (KorvoRow* row : _rowList.originalList()) {
        for (KorvoColumn* column : columns) {
            auto cell = std::make_unique<KorvoCell>(column->type.defaultValue());
            cell->attach(column, row);
            row->setCell(column->field, std::move(cell));
        }
    }
}

void KorvoGridStateManager::removeColumns(std::vector<KorvoColumn*> columns) {
    // Columns of another grid, or already removed, are dropped from the local copy before anything
    // is changed.
    std::erase_if(columns, [&](KorvoColumn* column) { return !_ownedColumns.owns(column); });
    if (columns.empty())
        return;
    removeColumnsInColumnGroup(columns, false);
    removeColumnsInFilterRows(columns);
    // Their cells are destroyed below: forget the current cell and selection first.
    resetCurrentState(false);
    // Filtered-out rows lose their cells as well. The columns must still be alive here, because
    // their fields name the cells.
    for (KorvoRow* row : _rowList.originalList()) {
        for (const KorvoColumn* column : columns)
            row->removeCell(column->field);
    }
    QSet<qint64> keys;
    for (const KorvoColumn* column : columns)
        keys.insert(column->key());
    // Works on the original list, so hidden columns are removed too.
    const auto removed = _columnList.removeWhereFromOriginal(
        [&](KorvoColumn* const& column) { return keys.contains(column->key()); });
    // Destroyed last, once neither the list nor the rows refer to them. Going through removed
    // instead of columns keeps a column that the caller named twice from being destroyed twice.
    for (const KorvoColumn* column : removed)
        _ownedColumns.destroy(column);
    resetShowFrozenColumn();
    notifyListeners(true, Op::removeColumns);
}

void KorvoGridStateManager::hideColumn(KorvoColumn* column, bool hide, bool notify) {
    if (!column || !_ownedColumns.owns(column) || column->hide == hide)
        return;
    // A frozen column that no longer fits is not kept hidden; it comes back unfrozen. The side
    // must be cleared before the list takes the column in again.
    if (limitHideColumn(column, hide))
        column->frozen = KorvoColumnFrozen::none;
    column->hide = hide;
    updateAfterHideColumn(notify);
}

void KorvoGridStateManager::hideColumns(std::span<KorvoColumn* const> columns, bool hide) {
    if (columns.empty())
        return;
    // The list takes up the new hide flags after the loop, so the sum stands for the frozen
    // columns already shown by this call. Two returning columns of 100 and 150 are tested with 100
    // and then 250.
    double frozenSum = 0;
    for (KorvoColumn* column : columns) {
        if (!_ownedColumns.owns(column) || column->hide == hide)
            continue;
        if (!hide && frozenWidthLimit(column->frozen, column->width + frozenSum))
            column->frozen = KorvoColumnFrozen::none;
        if (isFrozen(column))
            frozenSum += column->width;
        column->hide = hide;
    }
    updateAfterHideColumn(true);
}

void KorvoGridStateManager::updateAfterHideColumn(bool notify) {
    // The filter reads the hide flags, so callers set them first. Setting it again makes the list
    // pick up the change.
    _columnList.setFilter([](KorvoColumn* const& column) { return !column->hide; });
    resetCurrentState(false);
    resetShowFrozenColumn();
    notifyListeners(notify, Op::hideColumn);
}

// Clears the current cell and the selection because the rows are about to change places, and
// removes the sort mark from hidden columns too, so that at most one column carries a mark
// afterwards.
void KorvoGridStateManager::updateBeforeColumnSort() {
    clearCurrentCell(false);
    clearCurrentSelecting(false);
    for (KorvoColumn* column : _columnList.originalList())
        column->sort = KorvoColumnSort::none;
}

// Orders the rows but leaves the sort marks to the callers. A row without a cell for the field
// sorts by an empty key.
void KorvoGridStateManager::sortRows(KorvoColumn* column, bool descending) {
    const KorvoColumnType& type = column->type;
    const QString& field = column->field;
    // Each row's sorting key is taken once; the sort is stable, so rows with equal values keep
    // their order (the trace relies on it for frames with equal keys).
    _rowList.sortBy(
        [&](KorvoRow* const& row) {
            const KorvoCell* cell = row->cell(field);
            return cell ? type.sortKey(cell->valueForSorting()) : KorvoColumnType::SortKey{};
        },
        [&](const KorvoColumnType::SortKey& a, const KorvoColumnType::SortKey& b) {
            // Descending swaps the arguments instead of reversing the result, so equal rows keep
            // their order here too: 3a, 5b, 5c becomes 5b, 5c, 3a, not 5c, 5b, 3a.
            return descending ? type.compareKeys(b, a) : type.compareKeys(a, b);
        });
}

void KorvoGridStateManager::sortAscending(KorvoColumn* column, bool notify) {
    if (!column || !_ownedColumns.owns(column))
        return;
    updateBeforeColumnSort();
    // Set after the marks have been cleared, or it would be wiped with the others.
    column->sort = KorvoColumnSort::ascending;
    sortRows(column, false);
    notifyListeners(notify, Op::sortAscending);
}

void KorvoGridStateManager::sortDescending(KorvoColumn* column, bool notify) {
    if (!column || !_ownedColumns.owns(column))
        return;
    updateBeforeColumnSort();
    column->sort = KorvoColumnSort::descending;
    sortRows(column, true);
    notifyListeners(notify, Op::sortDescending);
}

// Returns to the order given by the rows' sortIdx. The column is not needed, since the preparation
// clears the marks of all columns.
void KorvoGridStateManager::sortBySortIdx(KorvoColumn*, bool notify) {
    updateBeforeColumnSort();
    _rowList.sortBy([](KorvoRow* const& row) { return row->sortIdx(); },
                    [](qint64 a, qint64 b) { return a < b ? -1 : (a > b ? 1 : 0); });
    notifyListeners(notify, Op::sortBySortIdx);
}

void KorvoGridStateManager::toggleSortColumn(KorvoColumn* column) {
    if (!column || !_ownedColumns.owns(column))
        return;
    // Repeated calls go from unsorted to ascending, to descending and back to the sortIdx order.
    // The inner calls do not notify, so listeners hear of one operation, toggleSortColumn.
    switch (column->sort) {
    case KorvoColumnSort::none:
        sortAscending(column, false);
        break;
    case KorvoColumnSort::ascending:
        sortDescending(column, false);
        break;
    case KorvoColumnSort::descending:
        sortBySortIdx(column, false);
        break;
    }
    notifyListeners(true, Op::toggleSortColumn);
}

void KorvoGridStateManager::resizeColumn(KorvoColumn* column, double offset) {
    if (!column || _resizeMode == KorvoResizeMode::none || !column->enableDropToResize)
        return;
    if (_resizeMode == KorvoResizeMode::pushAndPull) {
        // Neighbours are taken in the order in which they appear on screen: with frozen columns
        // shown that is left, body, right, otherwise plain list order. List order alone could pass
        // the change to a column that is not next to this one.
        std::vector<KorvoColumn*> columns =
            showFrozenColumn() ? leftFrozenColumns() : this->columns();
        if (showFrozenColumn()) {
            std::ranges::copy(bodyColumns(), std::back_inserter(columns));
            std::ranges::copy(rightFrozenColumns(), std::back_inserter(columns));
        }
        std::vector<KorvoResizePushAndPull::Item> items;
        // The signal goes out when update reports a change.
        if (KorvoResizePushAndPull::forColumns(offset, columns, column, items).update())
            emit columnResized();
        return;
    }
    // Growth of a frozen column that would leave too little room is refused as a whole, not cut
    // down to what fits.
    if (limitResizeColumn(column, offset))
        return;
    const double asked = column->width + offset;
    column->width = std::max(asked, KorvoColumn::MIN_WIDTH);
    if (asked < KorvoColumn::MIN_WIDTH)
        return;
    emit columnResized();
}

} // namespace velmar
