/*
 * Builds the grid's state and changes its mode, current cell, column groups, row filter, page and
 * layout switches. The pools own the columns, rows and groups, while the filtered lists and the
 * current cell hold plain pointers into them, so a reference has to go before its object does. Row
 * indexes and display positions count what the lists show at the moment, which is why a new
 * filter, and by default a page change, drops the current cell and the selection. An operation
 * made of steps, such as resetCurrentState, silences them with notify false and publishes once at
 * the end.
 */
#include "grid/korvo_grid_state_manager.h"

#include <QDebug>

#include <algorithm>

namespace velmar {

using Op = KorvoOperation;

KorvoGridStateManager::KorvoGridStateManager(Columns columns, Rows rows, KorvoGridMode mode,
                                             std::vector<KorvoColumnGroup> columnGroups,
                                             QObject* parent)
    : KorvoChangeNotifier(parent) {
    std::vector<KorvoColumn*> allColumns;
    allColumns.reserve(columns.size());
    for (auto& column : columns)
        allColumns.push_back(_ownedColumns.adopt(std::move(column)));
    _columnList = FilteredList<KorvoColumn*>(allColumns);

    const std::vector<KorvoRow*> allRows = adoptRows(std::move(rows));
    _rowList = FilteredList<KorvoRow*>(allRows);

    std::vector<KorvoColumnGroup*> groups;
    for (auto& group : columnGroups)
        groups.push_back(_ownedGroups.adopt(std::make_unique<KorvoColumnGroup>(std::move(group))));
    _columnGroupList = FilteredList<KorvoColumnGroup*>(groups);

    _configuration.columnFilter.applyColumnFilter(allColumns);
    setGridMode(mode);
    initializeRows(allColumns, allRows, true);
    // Three freshly numbered rows carry 0, 1, 2, so the end becomes 3. It is read from the rows
    // instead of their count because initializeRows numbers nothing when there are no columns, and
    // the rows then keep the sortIdx they came with.
    for (const KorvoRow* row : allRows)
        _sortIdxEnd = std::max(_sortIdxEnd, row->sortIdx() + 1);
    // Set after allColumns was used to prepare the rows, so the cells of hidden columns are
    // attached too and are ready when the column is shown.
    _columnList.setFilter([](KorvoColumn* const& column) { return !column->hide; });
    _showColumnGroups = !_columnGroupList.isEmpty();
    _showColumnFooter = false;
    setGroupToColumn();
}

// Members are destroyed in reverse order of declaration, so the lists and the other plain pointers
// go before the pools declared ahead of them. Keep the pools first in the class.
KorvoGridStateManager::~KorvoGridStateManager() = default;

void KorvoGridStateManager::setConfiguration(const KorvoGridConfiguration& configuration) {
    if (configuration == _configuration)
        return;
    _configuration = configuration;
    _configuration.columnFilter.applyColumnFilter(_columnList.originalList());
    emit configurationChanged();
}

void KorvoGridStateManager::initializeRows(std::span<KorvoColumn* const> columns,
                                           std::span<KorvoRow* const> rows,
                                           bool forceApplySortIdx) {
    if (columns.empty() || rows.empty())
        return;
    qint64 sortIdx = 0;
    for (KorvoRow* row : rows) {
        if (!row->initialized()) {
            for (KorvoColumn* column : columns) {
                if (KorvoCell* cell = row->cell(column->field))
                    cell->attach(column, row);
            }
        }
        // Stands outside the check above, so rows that were already initialized are renumbered as
        // well, in the order of the span.
        if (forceApplySortIdx)
            row->setSortIdx(sortIdx++);
    }
}

// ---- grid state ----

bool KorvoGridStateManager::isSelectMode() const {
    return _mode == KorvoGridMode::select || _mode == KorvoGridMode::selectWithOneTap ||
           _mode == KorvoGridMode::multiSelect;
}

bool KorvoGridStateManager::isEditableMode() const {
    return _mode == KorvoGridMode::normal || _mode == KorvoGridMode::popup;
}

void KorvoGridStateManager::setGridMode(KorvoGridMode mode) {
    if (mode == _mode)
        return;
    _mode = mode;
    // The modes normal and popup keep the selecting mode in force; select and selectWithOneTap
    // turn selecting off, and multiSelect selects whole rows.
    KorvoGridSelectingMode selecting = _selectingMode;
    if (mode == KorvoGridMode::select || mode == KorvoGridMode::selectWithOneTap)
        selecting = KorvoGridSelectingMode::none;
    else if (mode == KorvoGridMode::multiSelect)
        selecting = KorvoGridSelectingMode::row;
    setSelectingMode(selecting);
    resetCurrentState();
}

void KorvoGridStateManager::resetCurrentState(bool notify) {
    clearCurrentCell(false);
    clearCurrentSelecting(false);
    setEditing(false, false);
    notifyListeners(notify, Op::resetCurrentState);
}

void KorvoGridStateManager::handleOnSelected() {
    if (!isSelectMode() || !onSelected)
        return;
    KorvoGridOnSelectedEvent event{currentRow(), currentRowIdx(), _currentCell, {}};
    if (_mode == KorvoGridMode::multiSelect)
        event.selectedRows = _selectedRows;
    onSelected(event);
}

// ---- cell state ----

void KorvoGridStateManager::setCurrentCell(KorvoCell* cell, std::optional<qint64> rowIdx,
                                           bool notify) {
    if (!cell || !rowIdx || _rowList.isEmpty() || *rowIdx < 0 || *rowIdx >= _rowList.length())
        return;
    // Only a cell of this grid may become current: the manager guarantees its lifetime.
    if (!cell->row() || !_ownedRows.owns(cell->row()))
        return;
    // Choosing the current cell again keeps the selection, the open editor and the stored
    // position, even when rowIdx differs. A row that moved gets its new position through
    // updateCurrentCellPosition.
    if (_currentCell && _currentCell->key() == cell->key())
        return;
    _currentCell = cell;
    // The cell has to belong to the row at rowIdx. The third shown column in row 4 gives {2, 4};
    // if the cell is not found in that row, columnIdx stays empty and canMoveCell refuses every
    // direction.
    _currentCellPosition =
        KorvoGridCellPosition{columnIdxByCellKeyAndRowIdx(cell->key(), *rowIdx), *rowIdx};
    clearCurrentSelecting(false);
    setEditing(false, false); // choosing a cell never starts editing by itself
    notifyListeners(notify, Op::setCurrentCell);
}

void KorvoGridStateManager::setCurrentCellPosition(std::optional<KorvoGridCellPosition> position,
                                                   bool notify) {
    if (position == _currentCellPosition)
        return;
    // An empty position also clears the current cell, so the two go together. A position outside
    // the shown columns or rows is refused and the old one stays.
    if (!position)
        clearCurrentCell(false);
    else if (isInvalidCellPosition(position))
        return;
    _currentCellPosition = position;
    notifyListeners(notify, Op::setCurrentCellPosition);
}

void KorvoGridStateManager::updateCurrentCellPosition(bool notify) {
    if (!_currentCell)
        return;
    // The cell knows its row, so only that row's shown place is looked up.
    std::optional<KorvoGridCellPosition> position;
    const qsizetype rowIdx = _rowList.indexOf(_currentCell->row());
    if (rowIdx >= 0) {
        if (const auto columnIdx = columnIdxByCellKeyAndRowIdx(_currentCell->key(), rowIdx))
            position = KorvoGridCellPosition{columnIdx, rowIdx};
    }
    // With three rows inserted above it, a cell at row 5 gets row 8. When its row is filtered out
    // or its column hidden, position is still empty here, and passing that on clears the current
    // cell.
    setCurrentCellPosition(position, false);
    notifyListeners(notify, Op::updateCurrentCellPosition);
}

void KorvoGridStateManager::clearCurrentCell(bool notify) {
    if (!_currentCell)
        return;
    _currentCell = nullptr;
    _currentCellPosition.reset();
    notifyListeners(notify, Op::clearCurrentCell);
}

std::optional<KorvoGridCellPosition>
KorvoGridStateManager::cellPositionByCellKey(qint64 key) const {
    for (qsizetype rowIdx = 0; rowIdx < _rowList.length(); ++rowIdx) {
        if (const auto columnIdx = columnIdxByCellKeyAndRowIdx(key, rowIdx))
            return KorvoGridCellPosition{columnIdx, rowIdx};
    }
    return std::nullopt;
}

std::optional<qint64> KorvoGridStateManager::columnIdxByCellKeyAndRowIdx(qint64 key,
                                                                         qint64 rowIdx) const {
    if (rowIdx < 0 || rowIdx >= _rowList.length())
        return std::nullopt;
    const KorvoRow* row = _rowList[rowIdx];
    // The result is a place in display order, not an index into _columnList: with the order 2, 0,
    // 1, a cell of _columnList[2] is at position 0.
    const std::vector<qint64> order = columnIndexesByShowFrozen();
    for (qsizetype position = 0; position < qsizetype(order.size()); ++position) {
        const KorvoCell* cell = row->cell(_columnList[order[position]]->field);
        if (cell && cell->key() == key)
            return position;
    }
    return std::nullopt;
}

bool KorvoGridStateManager::isInvalidCellPosition(
    const std::optional<KorvoGridCellPosition>& position) const {
    return !position || !position->columnIdx || *position->columnIdx < 0 || position->rowIdx < 0 ||
           *position->columnIdx >= _columnList.length() || position->rowIdx >= _rowList.length();
}

bool KorvoGridStateManager::canMoveCell(const std::optional<KorvoGridCellPosition>& position,
                                        KorvoMoveDirection direction) const {
    if (!position || !position->columnIdx)
        return false;
    switch (direction) {
    case KorvoMoveDirection::left:
        return *position->columnIdx > 0;
    case KorvoMoveDirection::right:
        // Of 4 shown columns the last position is 3, so 2 may move right and 3 may not. An empty
        // list makes the limit -1, which refuses the move.
        return *position->columnIdx < _columnList.length() - 1;
    case KorvoMoveDirection::up:
        return position->rowIdx > 0;
    case KorvoMoveDirection::down:
        return position->rowIdx < _rowList.length() - 1;
    }
    return false;
}

bool KorvoGridStateManager::isCurrentCell(const KorvoCell* cell) const {
    return _currentCell && cell && _currentCell->key() == cell->key();
}

KorvoCell* KorvoGridStateManager::firstCell() const {
    if (_rowList.isEmpty() || _columnList.isEmpty())
        return nullptr;
    return cellAt(0, 0);
}

KorvoCell* KorvoGridStateManager::cellAt(qint64 columnIdx, qint64 rowIdx) const {
    const KorvoColumn* column = columnAtDisplayPosition(columnIdx);
    const KorvoRow* row = getRowByIdx(rowIdx);
    return column && row ? row->cell(column->field) : nullptr;
}

// ---- column groups ----

void KorvoGridStateManager::setShowColumnGroups(bool flag, bool notify) {
    if (flag == showColumnGroups())
        return;
    _showColumnGroups = flag;
    notifyListeners(notify, Op::setShowColumnGroups);
}

void KorvoGridStateManager::setGroupToColumn() {
    if (_columnGroupList.isEmpty())
        return;
    for (KorvoColumn* column : _columnList.originalList()) {
        // The old link is dropped first, so a column that no group names ends up without one. A
        // field listed by two groups goes to the earlier group. The original list is walked so
        // that hidden columns get their group too.
        column->group = nullptr;
        for (const KorvoColumnGroup* group : _columnGroupList) {
            if (group->fields.contains(column->field)) {
                column->group = group;
                break;
            }
        }
    }
}

void KorvoGridStateManager::removeColumnsInColumnGroup(std::span<KorvoColumn* const> columns,
                                                       bool notify) {
    if (_columnGroupList.originalLength() == 0)
        return;
    QStringList fields;
    for (const KorvoColumn* column : columns)
        fields.append(column->field);
    for (KorvoColumnGroup* group : _columnGroupList.originalList())
        group->fields.removeIf([&](const QString& field) { return fields.contains(field); });
    const auto emptied = _columnGroupList.removeWhereFromOriginal(
        [](KorvoColumnGroup* const& group) { return group->fields.isEmpty(); });
    // A group with fields a and b survives the removal of a and is taken out once b goes too.
    // Columns still pointing to it are unlinked before destroy, since their group pointer would
    // otherwise dangle.
    for (const KorvoColumnGroup* group : emptied) {
        for (KorvoColumn* column : _columnList.originalList()) {
            if (column->group == group)
                column->group = nullptr;
        }
        _ownedGroups.destroy(group);
    }
    notifyListeners(notify, Op::removeColumnsInColumnGroup);
}

std::vector<KorvoColumnGroupPair> KorvoGridStateManager::separateLinkedGroup() const {
    const auto effective = _columnGroupList.effective();
    const std::vector<const KorvoColumnGroup*> groups(effective.begin(), effective.end());
    std::vector<KorvoColumn*> shown;
    for (const qint64 index : columnIndexesByShowFrozen())
        shown.push_back(_columnList[index]);
    return KorvoColumnGroupHelper::separateLinkedGroup(groups, shown);
}

// ---- row filter ----

void KorvoGridStateManager::setFilter(RowPredicate filter, bool notify) {
    for (KorvoRow* row : _rowList.originalList())
        row->setState(KorvoRowState::none);
    if (filter) {
        _rowList.setFilter([filter = std::move(filter)](KorvoRow* const& row) {
            return row->state() != KorvoRowState::none || filter(*row);
        });
    } else {
        _filterRows.clear();
        _rowList.setFilter({});
    }
    // The page is not touched here: fewer rows may pass the filter, leaving _page above totalPage
    // until resetPage brings it back.
    resetCurrentState(false);
    notifyListeners(notify, Op::setFilter);
}

// ---- pagination ----

qint64 KorvoGridStateManager::totalPage() const {
    const qint64 rows = qint64(_rowList.filterOrOriginal().size());
    // Rounds up: 85 rows at 40 a page give 124 / 40 = 3, and no rows give 0. The divisor is at
    // least 1 because setPageSize refuses less.
    return (rows + _pageSize - 1) / _pageSize;
}

void KorvoGridStateManager::setPage(qint64 page, bool resetCurrentState, bool notify) {
    _page = page;
    const qint64 rows = qint64(_rowList.filterOrOriginal().size());
    // Page 3 of 85 rows at 40 a page covers 80 up to 85, five rows. The page number itself is not
    // checked here, so callers bring it into range first. Giving the list a range is also what
    // makes isPaginated true.
    const qint64 end = std::min(page * _pageSize, rows);
    const qint64 start = std::max<qint64>(_pageSize * (page - 1), 0);
    _pageRange.setRange(start, end);
    _rowList.setRange(_pageRange);
    if (resetCurrentState) {
        clearCurrentCell(false);
        clearCurrentSelecting(false);
    }
    notifyListeners(notify, Op::setPage);
}

void KorvoGridStateManager::resetPage(bool resetCurrentState, bool notify) {
    const qint64 total = totalPage();
    // When a filter leaves no rows, total is 0 and the page becomes 0 with an empty range; once
    // rows are back, the second branch returns it to 1.
    qint64 page = _page;
    if (page > total)
        page = total;
    else if (page < 1 && total >= 1)
        page = 1;
    setPage(page, resetCurrentState, notify);
}

bool KorvoGridStateManager::setPageSize(qint64 size, bool notify) {
    if (size < 1) {
        qWarning() << "grid: page size" << size << "refused; it stays" << _pageSize;
        return false;
    }
    // Stores the size alone; the rows shown keep their old range until setPage or resetPage
    // computes a new one.
    _pageSize = size;
    notifyListeners(notify, Op::setPageSize);
    return true;
}

// ---- layout state ----

void KorvoGridStateManager::setLayoutWidth(double width) {
    // The first layout decides about the frozen columns without a notification. Later ones
    // recompute for a changed width and notify when the answer flips, so dragging a window edge
    // does not publish an event for each new width.
    const bool first = !_maxWidth;
    const bool resized = !first && *_maxWidth != width;
    _maxWidth = width;
    if (!first && !resized)
        return;
    const bool show = shouldShowFrozenColumns(width);
    const bool frozenChanged = !first && _showFrozenColumn != show;
    _showFrozenColumn = show;
    if (frozenChanged)
        notifyChangedShowFrozenColumn();
}

void KorvoGridStateManager::resetShowFrozenColumn() {
    if (_maxWidth)
        _showFrozenColumn = shouldShowFrozenColumns(*_maxWidth);
}

bool KorvoGridStateManager::shouldShowFrozenColumns(double width) const {
    const bool anyFrozen = std::any_of(_columnList.begin(), _columnList.end(), [](auto* column) {
        return column->frozen != KorvoColumnFrozen::none;
    });
    return anyFrozen && enoughFrozenColumnsWidth(width);
}

bool KorvoGridStateManager::enoughFrozenColumnsWidth(double width) const {
    // The comparison is strict: frozen columns of 100 and 80 need 100 + 80 + 200 + 6 = 386, so a
    // width of 386 is too small and 387 is enough.
    return width >
           leftFrozenColumnsWidth() + rightFrozenColumnsWidth() + BODY_MIN_WIDTH + FROZEN_BORDERS;
}

void KorvoGridStateManager::notifyChangedShowFrozenColumn() {
    notifyListeners(true, Op::notifyChangedShowFrozenColumn);
}

void KorvoGridStateManager::setShowColumnTitle(bool flag, bool notify) {
    // This setter and the three after it return on an unchanged flag, so setting the same value
    // again causes no event.
    if (flag == _showColumnTitle)
        return;
    _showColumnTitle = flag;
    notifyListeners(notify, Op::setShowColumnTitle);
}

void KorvoGridStateManager::setShowColumnFilter(bool flag, bool notify) {
    if (flag == _showColumnFilter)
        return;
    _showColumnFilter = flag;
    notifyListeners(notify, Op::setShowColumnFilter);
}

void KorvoGridStateManager::setShowColumnFooter(bool flag, bool notify) {
    if (flag == _showColumnFooter)
        return;
    _showColumnFooter = flag;
    notifyListeners(notify, Op::setShowColumnFooter);
}

void KorvoGridStateManager::setShowLoading(bool flag, bool notify) {
    if (flag == _showLoading)
        return;
    _showLoading = flag;
    notifyListeners(notify, Op::setShowLoading);
}

} // namespace velmar
