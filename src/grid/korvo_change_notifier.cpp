/*
 * Collects the operations that changed the grid's state and turns them into events that views
 * match against their filters. Each record goes into a pending list and a running count; a
 * publication calls the direct listeners, empties the list into one event and queues that event
 * for the event loop. An empty set acts as a wildcard on both sides: an event without operations
 * reaches every filter, and a filter without operations accepts every event. Disposing stops
 * publication but not recording.
 */
#include "grid/korvo_change_notifier.h"

namespace velmar {

using Op = KorvoOperation;

KorvoNotifierEvent::KorvoNotifierEvent(QList<KorvoOperation> operations, bool forceUpdate)
    : _operations(std::move(operations)), _forceUpdate(forceUpdate) {
    for (const KorvoOperation operation : _operations)
        _set.insert(operation);
}

const KorvoNotifierEvent& KorvoNotifierEvent::forceUpdate() {
    static const KorvoNotifierEvent instance({}, true);
    return instance;
}

// The forced flag plays no part here, so a forced event that does name operations gets past every
// filter only through KorvoChangeNotifierFilter::any().
bool KorvoNotifierEvent::any(const KorvoOperationSet& operations) const {
    return _set.isEmpty() || _set.intersects(operations);
}

KorvoChangeNotifierFilter KorvoChangeNotifierFilter::resolve(KorvoViewKind kind) {
    switch (kind) {
    case KorvoViewKind::KorvoGrid:
        return KorvoChangeNotifierFilter(
            {Op::setShowColumnTitle, Op::setShowColumnFilter, Op::setShowColumnFooter,
             Op::setShowColumnGroups, Op::setShowLoading, Op::toggleFrozenColumn, Op::insertColumns,
             Op::removeColumns, Op::moveColumn, Op::hideColumn, Op::notifyChangedShowFrozenColumn});
    case KorvoViewKind::KorvoBodyColumns:
    case KorvoViewKind::KorvoBodyColumnsFooter:
    case KorvoViewKind::KorvoLeftFrozenColumns:
    case KorvoViewKind::KorvoLeftFrozenColumnsFooter:
    case KorvoViewKind::KorvoRightFrozenColumns:
    case KorvoViewKind::KorvoRightFrozenColumnsFooter:
        return KorvoChangeNotifierFilter({Op::toggleFrozenColumn, Op::insertColumns,
                                          Op::removeColumns, Op::moveColumn, Op::hideColumn,
                                          Op::setShowColumnGroups, Op::removeColumnsInColumnGroup,
                                          Op::notifyChangedShowFrozenColumn});
    // Checking a row is not listed: setRowChecked concerns the two checkbox kinds below, not the
    // row kinds.
    case KorvoViewKind::KorvoBodyRows:
    case KorvoViewKind::KorvoLeftFrozenRows:
    case KorvoViewKind::KorvoRightFrozenRows:
        return KorvoChangeNotifierFilter({Op::toggleFrozenColumn,
                                          Op::insertColumns,
                                          Op::removeColumns,
                                          Op::moveColumn,
                                          Op::hideColumn,
                                          Op::toggleSortColumn,
                                          Op::sortAscending,
                                          Op::sortDescending,
                                          Op::sortBySortIdx,
                                          Op::setShowColumnGroups,
                                          Op::setFilter,
                                          Op::removeColumnsInColumnGroup,
                                          Op::insertRows,
                                          Op::prependRows,
                                          Op::appendRows,
                                          Op::removeCurrentRow,
                                          Op::removeRows,
                                          Op::removeAllRows,
                                          Op::moveRowsByIndex,
                                          Op::setRowGroup,
                                          Op::notifyChangedShowFrozenColumn,
                                          Op::setPage,
                                          Op::setPageSize});
    case KorvoViewKind::CheckboxSelectionWidget:
        return KorvoChangeNotifierFilter({Op::toggleAllRowChecked, Op::setRowChecked});
    case KorvoViewKind::CheckboxAllSelectionWidget:
        return KorvoChangeNotifierFilter(
            {Op::toggleAllRowChecked, Op::setRowChecked, Op::setPage, Op::setPageSize,
             Op::setFilter, Op::toggleSortColumn, Op::sortAscending, Op::sortDescending,
             Op::sortBySortIdx, Op::insertRows, Op::prependRows, Op::appendRows,
             Op::removeCurrentRow, Op::removeRows, Op::removeAllRows, Op::setRowGroup});
    case KorvoViewKind::Other:
        break;
    }
    return KorvoChangeNotifierFilter();
}

bool KorvoChangeNotifierFilter::any(const KorvoNotifierEvent& event) const {
    return _operations.isEmpty() || event.isForceUpdate() || event.any(_operations);
}

KorvoChangeNotifier::KorvoChangeNotifier(QObject* parent) : QObject(parent) {
    qRegisterMetaType<KorvoNotifierEvent>();
}

void KorvoChangeNotifier::notifyListeners(bool notify, std::optional<KorvoOperation> operation) {
    if (operation)
        addNotifier(*operation);
    // The operation is already recorded at this point, so a step run with notify false stays
    // pending and travels in the next publication's event.
    if (!notify || _disposed)
        return;
    emit notified();
    // Drained after the synchronous signal, so operations recorded by its listeners join this
    // event. If a listener publishes, that inner call takes the list first; with nothing recorded
    // since, this event is empty and therefore concerns every view.
    KorvoNotifierEvent event(drainNotifier());
    // Queued with this object as context, so Qt drops the call if the notifier is destroyed first.
    // Disposal can also come before delivery, hence the second check inside.
    QMetaObject::invokeMethod(
        this,
        [this, event = std::move(event)] {
            if (!_disposed)
                emit notifierEvent(event);
        },
        Qt::QueuedConnection);
}

void KorvoChangeNotifier::addNotifier(KorvoOperation operation) {
    // Every record counts, while the pending list keeps one entry per operation: appendRows twice
    // and setPage once give counts of 2 and 1 but two pending entries. Draining leaves the counts
    // alone.
    ++_recordCounts[size_t(operation)];
    if (!_pending.contains(operation))
        _pending.append(operation);
}

quint64 KorvoChangeNotifier::recordCount(const KorvoOperationSet& operations) const {
    quint64 count = 0;
    for (size_t op = 0; op < _recordCounts.size(); ++op) {
        if (operations.contains(KorvoOperation(op)))
            count += _recordCounts[op];
    }
    return count;
}

void KorvoChangeNotifier::dispose() {
    _disposed = true;
    // Drops the listeners of notified() only; notifierEvent() stays connected and is held back by
    // the flag.
    disconnect(this, &KorvoChangeNotifier::notified, nullptr, nullptr);
}

QList<KorvoOperation> KorvoChangeNotifier::drainNotifier() {
    return std::exchange(_pending, {});
}

} // namespace velmar
