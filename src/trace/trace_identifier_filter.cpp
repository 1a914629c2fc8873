#include "trace/trace_identifier_filter.h"

#include "trace/bottom_sheet_demo_state.h"
#include "trace/trace_filter_flags.h"

namespace velmar {

TraceIdentifierFilter::TraceIdentifierFilter(BottomSheetDemoState& sheet, qsizetype databaseIdCount,
                                             QObject* parent)
    : QObject(parent), _sheet(sheet), _databaseIdCount(databaseIdCount) {
    buildFilterList();
    // A re-filtered chunk answering after a clear, a load or a run would bring back rows the
    // user no longer looks at.
    connect(&_sheet, &BottomSheetDemoState::displayReset, this,
            &TraceIdentifierFilter::stopRefilter);
}

void TraceIdentifierFilter::buildFilterList() {
    _sheet.setStoredChoices(TraceFilterFlags::loadByIdentifier());
    _sheet.setFilterFlags(TraceFilterFlags::load(_sheet.identifierKeys(), _databaseIdCount));
    emit filterLoaded(_sheet.noIdSelected());
}

const QStringList& TraceIdentifierFilter::identifierKeys() const {
    return _sheet.identifierKeys();
}

QList<bool> TraceIdentifierFilter::checkedList() const {
    const QStringList& flags = _sheet.filterFlags();
    QList<bool> checked(_sheet.identifierKeys().size(), true);
    for (qsizetype i = 0; i < checked.size() && i < flags.size(); ++i)
        checked[i] = flags[i] == TraceFilterFlags::SHOWN;
    return checked;
}

void TraceIdentifierFilter::dialogClosed() {
    buildFilterList();
    if (_sheet.tracePaused())
        getFiltereMessage();
}

void TraceIdentifierFilter::getFiltereMessage() {
    const TraceChunkStore& store = _sheet.chunkStore();
    if (store.chunkCount() == 0)
        return;
    // Each run has a worker of its own; an answer still due from an earlier one is dropped.
    stopRefilter();
    _isolate = new IsolateTraceData(this);
    _sheet.setChunkIndex(store.chunkCount() - 1);
    connect(_isolate, &IsolateTraceData::replied, this, &TraceIdentifierFilter::showReply);
    _isolate->start(store.lendChunks(store.chunkCount() - 1), _sheet.identifierKeys(),
                    _sheet.filterFlags(), _sheet.fixedMode());
}

void TraceIdentifierFilter::showReply(const TraceFilterReply& reply) {
    // In fixed mode the refresh rebuilds its rows from the sheet's fixed rows, which the live
    // intake has filtered already.
    if (!reply.fixedMode)
        _sheet.setDisplayRows(reply.rows);
    stopRefilter();
    _sheet.updateFiltereMessage();
    emit refiltered();
}

void TraceIdentifierFilter::stopRefilter() {
    if (!_isolate)
        return;
    _isolate->stop();
    _isolate->deleteLater();
    _isolate = nullptr;
}

} // namespace velmar
