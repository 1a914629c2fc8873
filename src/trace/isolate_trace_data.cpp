/*
 * Filters lent chunks by identifier flags on a pool thread and returns copies of the passing
 * records. start() moves the lease and both lists into the job, so worker() shares no data with
 * the user-interface thread and needs no lock. The watcher brings the reply back to the object's
 * own thread. worker() does not read the cancel flag: a stopped run filters to its end and only
 * its answer is dropped.
 */
#include "trace/isolate_trace_data.h"

#include "trace/bottom_sheet_demo_state.h"
#include "trace/trace_filter_flags.h"

#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

#include <vector>

namespace velmar {

namespace rec = trace_record;

IsolateTraceData::IsolateTraceData(QObject* parent) : QObject(parent) {}

IsolateTraceData::~IsolateTraceData() {
    stop();
}

TraceFilterReply IsolateTraceData::worker(const ChunkLease& chunks,
                                          const QStringList& identifierKeys,
                                          const QStringList& filterList, bool fixedMode,
                                          bool emptyFilter) {
    // First position of each key, as the flags are looked up by it.
    QHash<QByteArray, qsizetype> positions;
    // Walks backwards so that the first of equal keys is inserted last and stays: for keys A, B, A
    // the entry of A goes from 2 to 0, and the flag at 0 decides.
    for (qsizetype i = identifierKeys.size() - 1; i >= 0; --i)
        positions.insert(identifierKeys[i].toUtf8(), i);

    // Where the passing records lie: the rows are shown while the store may drop the chunks, so
    // they are copies of their own, made once the rows are known.
    std::vector<ChunkLease::Place> rows;
    QHash<QByteArray, qsizetype> fixedPositions;
    std::string scratch;
    StoredRecord::TextBuffer keyBuffer, dataBuffer;
    for (qsizetype chunk = 0; chunk < chunks.size(); ++chunk) {
        const PackedChunk& records = chunks[chunk];
        for (qsizetype position = 0; position < records.size(); ++position) {
            const StoredRecordView record = records.at(position);
            if (record.isNull())
                continue;
            const QByteArrayView recordKey = record.fieldUtf8(rec::IdentifierKey, keyBuffer);
            const QByteArrayView key = trace_record::identifierKeyOf(recordKey, scratch);
            // The raw view is enough for a lookup. It may point into a buffer that the next record
            // overwrites, so it must not be stored.
            const qsizetype flag =
                positions.value(QByteArray::fromRawData(key.data(), key.size()), -1);
            // An identifier absent from the key list is left out, unlike a listed one that merely
            // has no flag, which passes the next test.
            if (flag < 0)
                continue;
            if (flag < filterList.size() && filterList[flag] != TraceFilterFlags::SHOWN)
                continue;
            if (emptyFilter && !record.fieldUtf8(rec::DataHex, dataBuffer).isEmpty())
                continue;
            if (!fixedMode) {
                rows.push_back({chunk, position});
                continue;
            }
            // A real copy, since the hash keeps it beyond this round while keyBuffer is used
            // again. Rows are told apart by the full record key, not by the identifier key that
            // the flags use.
            const QByteArray fixedKey = recordKey.toByteArray();
            const qsizetype row = fixedPositions.value(fixedKey, -1);
            if (row >= 0) {
                // A later record takes over its key's row in place. Passing records A1, B1, A2
                // give the rows A2, B1. Rows are never removed here, so the stored indexes stay
                // valid.
                rows[size_t(row)] = {chunk, position};
            } else {
                fixedPositions.insert(fixedKey, qsizetype(rows.size()));
                rows.push_back({chunk, position});
            }
        }
    }
    // The copies are made while the lease still holds the chunks that the places point into.
    return {fixedMode, chunks.ownCopies(rows)};
}

void IsolateTraceData::start(ChunkLease chunks, QStringList identifierKeys, QStringList filterList,
                             bool fixedMode, bool emptyFilter) {
    stop();
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    _cancelled = cancelled;
    auto* watcher = new QFutureWatcher<TraceFilterReply>(this);
    _watcher = watcher;
    connect(watcher, &QFutureWatcher<TraceFilterReply>::finished, this, [this, watcher, cancelled] {
        watcher->deleteLater();
        if (*cancelled)
            return;
        _watcher = nullptr;
        emit replied(watcher->result());
    });
    watcher->setFuture(
        QtConcurrent::run([chunks = std::move(chunks), identifierKeys = std::move(identifierKeys),
                           filterList = std::move(filterList), fixedMode, emptyFilter] {
            return worker(chunks, identifierKeys, filterList, fixedMode, emptyFilter);
        }));
}

void IsolateTraceData::stop() {
    if (_cancelled)
        *_cancelled = true;
    if (!_watcher)
        return;
    // The watcher goes when its future ends; the flag drops the answer.
    QFutureWatcher<TraceFilterReply>* watcher = _watcher;
    watcher->disconnect(this);
    watcher->setParent(nullptr);
    connect(watcher, &QFutureWatcher<TraceFilterReply>::finished, watcher, &QObject::deleteLater);
    // The finished signal may have gone out before the line above connected to it, and then
    // nothing else would delete the watcher. A second deleteLater() does no harm.
    if (watcher->isFinished())
        watcher->deleteLater();
    _watcher = nullptr;
}

} // namespace velmar
