#include "trace/isolate_trace_data.h"

#include "trace/bottom_sheet_demo_state.h"
#include "trace/trace_filter_flags.h"

#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

namespace velmar {

namespace rec = trace_record;

IsolateTraceData::IsolateTraceData(QObject* parent) : QObject(parent) {}

IsolateTraceData::~IsolateTraceData() {
    stop();
}

TraceFilterReply IsolateTraceData::worker(const TraceChunk& records,
                                          const QStringList& identifierKeys,
                                          const QStringList& filterList, bool fixedMode,
                                          bool emptyFilter) {
    // First position of each key, as the flags are looked up by it.
    QHash<QByteArray, qsizetype> positions;
    for (qsizetype i = identifierKeys.size() - 1; i >= 0; --i)
        positions.insert(identifierKeys[i].toUtf8(), i);

    TraceFilterReply reply{fixedMode, {}};
    QHash<QByteArray, qsizetype> fixedPositions;
    std::string scratch;
    StoredRecord::TextBuffer keyBuffer, dataBuffer;
    for (const StoredRecord& record : records) {
        if (record.isNull())
            continue;
        const QByteArrayView recordKey = record.fieldUtf8(rec::IdentifierKey, keyBuffer);
        const QByteArrayView key = BottomSheetDemoState::identifierKeyOf(recordKey, scratch);
        const qsizetype position =
            positions.value(QByteArray::fromRawData(key.data(), key.size()), -1);
        if (position < 0)
            continue;
        if (position < filterList.size() && filterList[position] != TraceFilterFlags::SHOWN)
            continue;
        if (emptyFilter && !record.fieldUtf8(rec::DataHex, dataBuffer).isEmpty())
            continue;
        if (!fixedMode) {
            reply.rows.append(record);
            continue;
        }
        const QByteArray fixedKey = recordKey.toByteArray();
        const qsizetype row = fixedPositions.value(fixedKey, -1);
        if (row >= 0) {
            reply.rows[row] = record;
        } else {
            fixedPositions.insert(fixedKey, reply.rows.size());
            reply.rows.append(record);
        }
    }
    // The rows are shown while the store may drop the chunk: copies, which keep none of its
    // memory.
    reply.rows = ownCopies(reply.rows);
    return reply;
}

void IsolateTraceData::start(TraceChunk records, QStringList identifierKeys, QStringList filterList,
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
        QtConcurrent::run([records = std::move(records), identifierKeys = std::move(identifierKeys),
                           filterList = std::move(filterList), fixedMode, emptyFilter] {
            return worker(records, identifierKeys, filterList, fixedMode, emptyFilter);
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
    if (watcher->isFinished())
        watcher->deleteLater();
    _watcher = nullptr;
}

} // namespace velmar
