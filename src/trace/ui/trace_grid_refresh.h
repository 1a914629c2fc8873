#pragma once

#include "grid/korvo_grid_state_manager.h"
#include "trace/trace_grid_rows.h"

#include <QStringList>

#include <memory>

namespace velmar {

// Hands one refresh of the trace sheet to the grid's state manager (handle_trace_lisupdate):
//
// - fixed mode: the rows (one per record key) ordered by the sorted column, kept by the filter,
//   replace every row of the grid;
// - scroll mode: the batch (newest first) goes on top; a grid holding more than 600 rows, or a
//   restart, is emptied first; under a filter only the rows passing it go in, and a batch of
//   which none passes changes nothing more and reports false.
//
// Every refresh is one insert and one notification. User-interface thread only.
class TraceGridRefresh {
public:
    static constexpr qint64 SCROLL_MODE_ROW_LIMIT = 600;

    // `fields`: the grid's column fields, in the order of trace_grid::Row::cells.
    TraceGridRefresh(KorvoGridStateManager& manager, QStringList fields);

    // The grid's row filter (none clears it); new rows are judged by it too. Without one, new
    // rows are judged by the grid's filter rows (its column filter).
    void setRowFilter(KorvoGridStateManager::RowPredicate filter);

    // False only in scroll mode when a filter is set and no new row passes it.
    bool apply(QList<trace_grid::Row> rows, bool fixedMode, bool restart);

    // Every row of the grid gives way to `rows`, newest first, which have passed the filter.
    void replaceRows(KorvoGridStateManager::Rows rows);

    std::unique_ptr<KorvoRow> toKorvoRow(const trace_grid::Row& row) const;
    // The same for a grid of these column fields; any thread may call it.
    static std::unique_ptr<KorvoRow> toKorvoRow(const trace_grid::Row& row,
                                                const QStringList& fields);
    // What new rows are judged by: the row filter, else the grid's filter rows (none: no filter).
    KorvoGridStateManager::RowPredicate rowFilter() const;

    // The same filter in a form that any thread may call (it reads copies of the grid's columns),
    // with the cells it reads, as positions in `fields`; none: no filter.
    struct DetachedFilter {
        KorvoGridStateManager::RowPredicate passes;
        QList<qsizetype> readColumns;
    };
    DetachedFilter detachedRowFilter() const;

    // Fixed mode's order by the sorted column: "DL :" by byte count, "Message ID" by the
    // identifier as a hexadecimal number, either time column by delta time; ties by record key
    // text. Any other column (or none) keeps the given order.
    static void sortFixedRows(QList<trace_grid::Row>& rows, const KorvoColumn* sorted);

private:
    bool applyFixed(QList<trace_grid::Row> rows);
    bool applyScroll(const QList<trace_grid::Row>& rows, bool restart);
    void insertOnTop(KorvoGridStateManager::Rows rows);
    KorvoGridStateManager::Rows toKorvoRows(const QList<trace_grid::Row>& rows,
                                            bool onlyPassing) const;

    KorvoGridStateManager& _manager;
    QStringList _fields;
    KorvoGridStateManager::RowPredicate _filter;
    bool _rowListFiltered = false;
};

} // namespace velmar
