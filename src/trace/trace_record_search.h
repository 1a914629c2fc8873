#pragma once

#include "grid/korvo_row.h"
#include "trace/identifier_visibility.h"
#include "trace/trace_chunk_store.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QPromise>

#include <functional>
#include <memory>
#include <optional>

namespace velmar {

// Whether a record passes a filter of the trace grid. Called on worker threads, several at once:
// it must read nothing that another thread changes.
using TraceRecordFilter = std::function<bool(const StoredRecordView&)>;

// The grid row of a listed match; called on worker threads like the filter.
using TraceRowMaker = std::function<std::unique_ptr<KorvoRow>(const StoredRecordView&)>;

// What a search of the held records looks for.
struct TraceSearchQuery {
    // The held records, oldest chunk first, lent for the search: the store may move on meanwhile.
    ChunkLease chunks;
    // The identifiers whose records pass; none: every identifier's.
    std::optional<IdentifierVisibility> identifiers;
    // None: every record passes.
    TraceRecordFilter filter;
    // The filter reads nothing but the record-key cell, whose text follows from the record key
    // and whether the record has changes: it is then asked once per key and per change flag.
    bool filterReadsKeyOnly = false;
    // How many of the newest matches are kept.
    qsizetype limit = 0;
    // None: the matches get no rows.
    TraceRowMaker makeRow;
};

// The newest `limit` matching records in arrival order (copies in memory of their own, which
// keep none of the store's), how many matched in all, and the grid rows of the records kept,
// newest first (when the query makes rows).
struct TraceSearchMatches {
    TraceChunk records;
    qsizetype count = 0;
    std::shared_ptr<std::vector<std::unique_ptr<KorvoRow>>> rows;
    // The positions in the query's chunks of the oldest and the newest record kept; -1 with none.
    qsizetype oldestChunk = -1;
    qsizetype newestChunk = -1;
};

// Searches the trace's held records for those that pass the identifier filter and the grid's
// filter, on worker threads, so that a search through millions of records leaves the window
// answering. One search runs at a time: a new one cancels the one before, whose result is dropped.
// Progress comes as a percentage of the records searched; the matches come once, through
// `finished`.
//
// Lives on the user-interface thread; the query is copied into the workers.
class TraceRecordSearch : public QObject {
    Q_OBJECT
public:
    explicit TraceRecordSearch(QObject* parent = nullptr);
    ~TraceRecordSearch() override;

    void start(TraceSearchQuery query);
    // Drops the running search, if any.
    void cancel();
    bool running() const { return _watcher != nullptr; }

    // The search itself on the calling thread, which waits for its helper threads; what the
    // benchmark measures. Progress and cancellation go through `promise` when given.
    static TraceSearchMatches search(const TraceSearchQuery& query,
                                     QPromise<TraceSearchMatches>* promise = nullptr);

signals:
    void progressed(int percent);
    void finished(const velmar::TraceSearchMatches& matches);

private:
    QPointer<QFutureWatcher<TraceSearchMatches>> _watcher;
};

} // namespace velmar
