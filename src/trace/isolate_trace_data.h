#pragma once

#include "trace/trace_chunk_store.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <memory>

namespace velmar {

// What the re-filter worker gives for one chunk: in scroll mode the passing records in their
// order; in fixed mode the last passing record of each record key, in order of the key's first
// passing record.
struct TraceFilterReply {
    bool fixedMode = false;
    TraceChunk rows;
};

// The re-filter worker of the identifier filter: filters chunks lent to it (the newest stored
// one) by the identifier flags on a pool thread and answers exactly once through `replied`, also
// with no passing record, with copies of its own of the passing records. stop() raises the cancel
// flag and drops the answer. Made and used on the user-interface thread.
class IsolateTraceData : public QObject {
    Q_OBJECT
public:
    explicit IsolateTraceData(QObject* parent = nullptr);
    ~IsolateTraceData() override;

    // Starts filtering the records of `chunks`, in order (stopping any earlier run).
    // `identifierKeys` and `filterList` are parallel: flag "1" shows the records of that
    // identifier key. With `emptyFilter` only records without hex data pass.
    void start(ChunkLease chunks, QStringList identifierKeys, QStringList filterList,
               bool fixedMode, bool emptyFilter = false);
    void stop();
    bool running() const { return _watcher != nullptr; }

    // The work itself, on the calling thread. A record whose identifier key has no flag (the
    // flag list is shorter than the keys) passes: an identifier nobody has hidden is shown.
    static TraceFilterReply worker(const ChunkLease& chunks, const QStringList& identifierKeys,
                                   const QStringList& filterList, bool fixedMode, bool emptyFilter);

signals:
    void replied(const velmar::TraceFilterReply& reply);

private:
    QPointer<QFutureWatcher<TraceFilterReply>> _watcher;
    std::shared_ptr<std::atomic_bool> _cancelled;
};

} // namespace velmar
