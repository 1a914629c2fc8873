// The state manager's filter rows: how they become the row filter, and the column filter row's
// edits.
#include "grid/korvo_grid_state_manager.h"

namespace velmar {

// Rows with an empty value are dropped before storing, so a stored row always has something to
// filter by, and clearing a filter field removes that column's filter.
void KorvoGridStateManager::setFilterRows(std::vector<KorvoFilterRow> rows) {
    std::erase_if(rows, [](const KorvoFilterRow& row) { return row.value.isEmpty(); });
    _filterRows = std::move(rows);
}

void KorvoGridStateManager::setFilterWithFilterRows(std::vector<KorvoFilterRow> rows, bool notify) {
    // Must come first: filterRowsPredicate() reads the stored rows, not the argument.
    setFilterRows(std::move(rows));
    // A paginated grid stays silent here and lets resetPage() below do the notifying, so one
    // change of filter is reported after the page is right as well.
    setFilter(filterRowsPredicate(), notify && !isPaginated());
    if (isPaginated())
        resetPage(true, notify);
}

KorvoGridStateManager::RowPredicate KorvoGridStateManager::filterRowsPredicate() const {
    std::vector<KorvoColumn*> enabledColumns;
    // Only columns with the filter menu item enabled are handed to the conversion.
    for (KorvoColumn* column : _columnList) {
        if (column->enableFilterMenuItem)
            enabledColumns.push_back(column);
    }
    return FilterHelper::convertRowsToFilter(_filterRows, enabledColumns);
}

std::vector<KorvoFilterRow> KorvoGridStateManager::filterRowsByField(const QString& field) const {
    std::vector<KorvoFilterRow> rows;
    std::ranges::copy_if(_filterRows, std::back_inserter(rows),
                         [&](const KorvoFilterRow& row) { return row.column == field; });
    return rows;
}

bool KorvoGridStateManager::isFilteredColumn(const KorvoColumn* column) const {
    return column && hasFilter() && FilterHelper::isFilteredColumn(*column, _filterRows);
}

// Drops the filter rows that name one of the given columns and filters again without notifying.
// With no filter rows at all it returns early, which leaves the filter and the page untouched.
void KorvoGridStateManager::removeColumnsInFilterRows(std::span<KorvoColumn* const> columns) {
    if (_filterRows.empty())
        return;
    std::vector<KorvoFilterRow> rows = _filterRows;
    std::erase_if(rows, [&](const KorvoFilterRow& row) {
        return std::ranges::any_of(
            columns, [&](const KorvoColumn* column) { return column->field == row.column; });
    });
    setFilterWithFilterRows(std::move(rows), false);
}

// Edits the column's first filter row or adds one. An existing row keeps its own filter type;
// filterType counts only for a new row. With an empty filterValue the row is still written here,
// then setFilterRows() erases it, so the column ends up unfiltered.
void KorvoGridStateManager::changeColumnFilter(KorvoColumn* column,
                                               const KorvoFilterType& filterType,
                                               const QString& filterValue) {
    if (!column)
        return;
    std::vector<KorvoFilterRow> rows = _filterRows;
    const auto own = std::ranges::find_if(
        rows, [&](const KorvoFilterRow& row) { return row.column == column->field; });
    if (own != rows.end())
        own->value = filterValue;
    else
        rows.push_back(FilterHelper::createFilterRow(column->field, filterType, filterValue));
    setFilterWithFilterRows(std::move(rows));
}

KorvoFilterType KorvoGridStateManager::defaultFilterOf(const KorvoColumn& column) {
    return column.defaultFilter ? *column.defaultFilter : KorvoFilterTypes::contains();
}

void KorvoGridStateManager::showFilterPopup(KorvoColumn* column, std::function<void()> onClosed) {
    emit filterPopupRequested(column, onClosed);
}

} // namespace velmar
