/*
 * Converts batches of trace rows into grid rows and puts them into the grid's state manager.
 * apply() takes one of two paths: fixed mode sorts the batch and replaces the whole list, scroll
 * mode adds what passes the filter on top. Both judge rows by rowFilter(), which prefers the
 * caller's predicate to the grid's own filter rows; detachedRowFilter() builds the same judgement
 * over copies. Scroll mode and replaceRows() end in insertOnTop(), which records whether a filter
 * was set, and the next scroll refresh relies on that record.
 */
#include "trace/ui/trace_grid_refresh.h"

#include "grid/korvo_filter_helper.h"
#include "trace/time_of_day.h"

#include <algorithm>

namespace velmar {

namespace {

// Cell positions in trace_grid::Row::cells.
constexpr qsizetype DELTA_TIME = 0;
constexpr qsizetype RECORD_KEY = 2;
constexpr qsizetype BYTE_COUNT = 3;

// The marks are removed so that a key sorts the same whether or not it is marked as changed.
QString recordKeyOf(const trace_grid::Row& row) {
    return QString(row.cells.value(RECORD_KEY)).remove(QLatin1StringView(trace_grid::MARK));
}

// The record key cut at "(" with every "0x" removed, read as hexadecimal.
qint64 identifierOf(const trace_grid::Row& row) {
    QString key = recordKeyOf(row);
    const qsizetype bracket = key.indexOf(u'(');
    if (bracket >= 0)
        key.truncate(bracket);
    // For example "0x1A(x)" is cut to "0x1A", becomes "1A" and gives 26. Text that is not
    // hexadecimal gives 0 and sorts with identifier 0.
    return key.remove(QStringLiteral("0x")).toLongLong(nullptr, 16);
}

qint64 deltaMicrosOf(const trace_grid::Row& row) {
    return time_of_day::microsSinceMidnight(QStringView(row.cells.value(DELTA_TIME))).value_or(0);
}

} // namespace

TraceGridRefresh::TraceGridRefresh(KorvoGridStateManager& manager, QStringList fields)
    : _manager(manager), _fields(std::move(fields)) {}

void TraceGridRefresh::setRowFilter(KorvoGridStateManager::RowPredicate filter) {
    // A copy stays here because the manager takes the predicate itself, and rowFilter() must judge
    // new rows by it before they reach the grid.
    _filter = filter;
    _manager.setFilter(std::move(filter));
}

KorvoGridStateManager::RowPredicate TraceGridRefresh::rowFilter() const {
    return _filter ? _filter : _manager.filterRowsPredicate();
}

TraceGridRefresh::DetachedFilter TraceGridRefresh::detachedRowFilter() const {
    DetachedFilter detached;
    if (_filter) {
        // A row filter of the caller's may read any cell.
        detached.passes = _filter;
        for (qsizetype column = 0; column < _fields.size(); ++column)
            detached.readColumns.append(column);
        return detached;
    }
    const std::vector<KorvoFilterRow>& filterRows = _manager.filterRows();
    if (filterRows.empty())
        return detached;
    // The columns are shared so that the predicate can be copied, which a captured vector of
    // unique pointers would prevent. New columns are made from title, field and type, so the
    // predicate does not touch the grid's own, which belong to the user-interface thread.
    auto columns = std::make_shared<std::vector<std::unique_ptr<KorvoColumn>>>();
    std::vector<KorvoColumn*> filtered;
    for (const KorvoColumn* column : _manager.columnList()) {
        if (!column->enableFilterMenuItem)
            continue;
        columns->push_back(
            std::make_unique<KorvoColumn>(column->title, column->field, column->type));
        filtered.push_back(columns->back().get());
    }
    // One filter row over all columns is enough to make every cell needed.
    const bool allColumns = std::ranges::any_of(
        filterRows, [](const KorvoFilterRow& row) { return row.isAllColumns(); });
    for (qsizetype column = 0; column < _fields.size(); ++column) {
        const QString& field = _fields[column];
        const bool read =
            allColumns || std::ranges::any_of(filterRows, [&](const KorvoFilterRow& row) {
                return row.column == field;
            });
        if (read)
            detached.readColumns.append(column);
    }
    // The captured columns look unused, but the predicate was made from raw pointers to them;
    // holding them here keeps those pointers valid as long as any copy of the predicate lives.
    detached.passes = [columns, passes = FilterHelper::convertRowsToFilter(filterRows, filtered)](
                          const KorvoRow& row) { return passes(row); };
    return detached;
}

bool TraceGridRefresh::apply(QList<trace_grid::Row> rows, bool fixedMode, bool restart) {
    // Fixed mode needs no restart flag, since it replaces every row anyway.
    return fixedMode ? applyFixed(std::move(rows)) : applyScroll(rows, restart);
}

std::unique_ptr<KorvoRow> TraceGridRefresh::toKorvoRow(const trace_grid::Row& row) const {
    return toKorvoRow(row, _fields);
}

std::unique_ptr<KorvoRow> TraceGridRefresh::toKorvoRow(const trace_grid::Row& row,
                                                       const QStringList& fields) {
    // Every row shares the one list of fields.
    QVariantList values;
    values.reserve(fields.size());
    // value() gives an empty cell where the row has fewer cells than there are fields, so values
    // and fields keep the same length.
    for (qsizetype i = 0; i < fields.size(); ++i)
        values.append(row.cells.value(i));
    return std::make_unique<KorvoRow>(fields, values, false, double(row.heigth));
}

KorvoGridStateManager::Rows TraceGridRefresh::toKorvoRows(const QList<trace_grid::Row>& rows,
                                                          bool onlyPassing) const {
    // With onlyPassing set, rowFilter() must not be empty, as it is called for each row. Both
    // callers check this first.
    const KorvoGridStateManager::RowPredicate filter = onlyPassing ? rowFilter() : nullptr;
    KorvoGridStateManager::Rows result;
    result.reserve(rows.size());
    for (const trace_grid::Row& row : rows) {
        std::unique_ptr<KorvoRow> korvoRow = toKorvoRow(row);
        if (!onlyPassing || filter(*korvoRow))
            result.push_back(std::move(korvoRow));
    }
    return result;
}

void TraceGridRefresh::sortFixedRows(QList<trace_grid::Row>& rows, const KorvoColumn* sorted) {
    if (!sorted)
        return;
    std::function<qint64(const trace_grid::Row&)> keyOf;
    if (sorted->title.contains(QStringLiteral("DL :")))
        keyOf = [](const trace_grid::Row& row) { return row.cells.value(BYTE_COUNT).toLongLong(); };
    else if (sorted->title.contains(QStringLiteral("Message ID")))
        keyOf = identifierOf;
    else if (sorted->title.contains(QStringLiteral("Time :")))
        keyOf = deltaMicrosOf;
    else
        return;
    const bool descending = sorted->sort == KorvoColumnSort::descending;
    // The direction applies to the main key only; rows with equal keys stay in ascending record
    // key order even when the column is sorted descending.
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        const qint64 keyA = keyOf(a);
        const qint64 keyB = keyOf(b);
        if (keyA != keyB)
            return descending ? keyA > keyB : keyA < keyB;
        return recordKeyOf(a) < recordKeyOf(b);
    });
}

bool TraceGridRefresh::applyFixed(QList<trace_grid::Row> rows) {
    sortFixedRows(rows, _manager.getSortedColumn());
    KorvoGridStateManager::Rows korvoRows = toKorvoRows(rows, bool(rowFilter()));
    _manager.removeAllRows(false);
    _manager.appendRows(std::move(korvoRows)); // resets the page and notifies
    return true;
}

bool TraceGridRefresh::applyScroll(const QList<trace_grid::Row>& rows, bool restart) {
    // The limit is checked before the insert, so the list may pass it for one refresh: 600 rows
    // plus a batch of 50 gives 650, and the next refresh empties the grid first.
    if (_manager.rowList().originalLength() > SCROLL_MODE_ROW_LIMIT || restart)
        _manager.removeAllRows(false);
    const bool filtered = _manager.hasFilter();
    if (filtered && !rowFilter())
        return true; // a filter that new rows cannot be judged by: nothing goes in
    KorvoGridStateManager::Rows korvoRows = toKorvoRows(rows, filtered);
    if (filtered && korvoRows.empty())
        return false;
    // The rows listed so far went in without a filter, so they make way for the first batch that
    // has passing rows. Later batches under the filter add to the list.
    if (filtered && !_rowListFiltered)
        _manager.removeAllRows(false);
    insertOnTop(std::move(korvoRows));
    return true;
}

void TraceGridRefresh::replaceRows(KorvoGridStateManager::Rows rows) {
    _manager.removeAllRows(false);
    insertOnTop(std::move(rows));
}

void TraceGridRefresh::insertOnTop(KorvoGridStateManager::Rows rows) {
    // The insert passes false and the single notification comes last, after the page is reset, so
    // listeners see the finished state.
    _manager.insertRows(0, std::move(rows), false);
    if (_manager.isPaginated())
        _manager.resetPage(true, false);
    _manager.notifyListeners(true, KorvoOperation::insertRows);
    _rowListFiltered = _manager.hasFilter();
}

} // namespace velmar
