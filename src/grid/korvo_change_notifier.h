#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>

#include <array>
#include <bitset>
#include <initializer_list>
#include <optional>

namespace velmar {

// The identity of one publishing state operation of the grid's state manager. Events name the
// operations that changed the state; each kind of view redraws only for those in its filter.
enum class KorvoOperation {
    // grid and cell state
    resetCurrentState,
    setCurrentCell,
    setCurrentCellPosition,
    updateCurrentCellPosition,
    clearCurrentCell,
    // column state
    toggleFrozenColumn,
    insertColumns,
    removeColumns,
    moveColumn,
    hideColumn,
    toggleSortColumn,
    sortAscending,
    sortDescending,
    sortBySortIdx,
    // row state
    insertRows,
    prependRows,
    appendRows,
    removeCurrentRow,
    removeRows,
    removeAllRows,
    moveRowsByIndex,
    setRowChecked,
    toggleAllRowChecked,
    setRowGroup,
    // layout state
    setShowColumnTitle,
    setShowColumnFilter,
    setShowColumnFooter,
    setShowLoading,
    notifyChangedShowFrozenColumn,
    // column groups
    setShowColumnGroups,
    removeColumnsInColumnGroup,
    // filtering and pagination
    setFilter,
    setPage,
    setPageSize,
    // editing, focus and selection
    setEditing,
    changeCellValue,
    pasteCellValue,
    setKeepFocus,
    setSelectingMode,
    setSelecting,
    setCurrentSelectingPosition,
    setCurrentSelectingRowsByRange,
    toggleSelectingRow,
    clearCurrentSelecting,
    handleAfterSelectingRow,
    count
};

// A set of operation identities.
class KorvoOperationSet {
public:
    KorvoOperationSet() = default;
    KorvoOperationSet(std::initializer_list<KorvoOperation> operations) {
        for (const KorvoOperation operation : operations)
            insert(operation);
    }
    void insert(KorvoOperation operation) { _bits.set(size_t(operation)); }
    bool contains(KorvoOperation operation) const { return _bits.test(size_t(operation)); }
    bool isEmpty() const { return _bits.none(); }
    bool intersects(const KorvoOperationSet& other) const { return (_bits & other._bits).any(); }
    bool operator==(const KorvoOperationSet&) const = default;

private:
    std::bitset<size_t(KorvoOperation::count)> _bits;
};

// One publication: the operations recorded since the previous one, in the order first recorded.
// An event with no operations (or a forced one) concerns every view.
class KorvoNotifierEvent {
public:
    KorvoNotifierEvent() = default;
    explicit KorvoNotifierEvent(QList<KorvoOperation> operations, bool forceUpdate = false);

    // A forced event (the view's settings changed): passes every filter.
    static const KorvoNotifierEvent& forceUpdate();

    const QList<KorvoOperation>& operations() const { return _operations; }
    bool isForceUpdate() const { return _forceUpdate; }
    // True when this event names none, or one of the given operations.
    bool any(const KorvoOperationSet& operations) const;

private:
    QList<KorvoOperation> _operations;
    KorvoOperationSet _set;
    bool _forceUpdate = false;
};

// Each kind of view of the grid and the operations that concern it.
enum class KorvoViewKind {
    KorvoGrid,
    KorvoBodyColumns,
    KorvoBodyColumnsFooter,
    KorvoLeftFrozenColumns,
    KorvoLeftFrozenColumnsFooter,
    KorvoRightFrozenColumns,
    KorvoRightFrozenColumnsFooter,
    KorvoBodyRows,
    KorvoLeftFrozenRows,
    KorvoRightFrozenRows,
    CheckboxSelectionWidget,
    CheckboxAllSelectionWidget,
    // cells, row and cell containers, column titles, the filter row, pagination, ...
    Other
};

// The operations a kind of view listens to; an empty filter lets every event through.
class KorvoChangeNotifierFilter {
public:
    explicit KorvoChangeNotifierFilter(KorvoOperationSet operations = {})
        : _operations(operations) {}
    static KorvoChangeNotifierFilter resolve(KorvoViewKind kind);

    const KorvoOperationSet& operations() const { return _operations; }
    bool any(const KorvoNotifierEvent& event) const;

private:
    KorvoOperationSet _operations;
};

// The base of the state manager: every state operation records its identity and, unless it runs
// as a step of another operation (notify false), publishes. Publishing first calls the plain
// listeners (the notified() signal, synchronously, inside the operation), then posts one
// KorvoNotifierEvent with every identity recorded since the last publication; views receive it on
// notifierEvent() after the publishing operation and its caller have returned.
//
// User-interface thread only.
class KorvoChangeNotifier : public QObject {
    Q_OBJECT
public:
    explicit KorvoChangeNotifier(QObject* parent = nullptr);

    // Records operation (when given), then publishes when notify is true and not disposed.
    void notifyListeners(bool notify = true,
                         std::optional<KorvoOperation> operation = std::nullopt);
    void addNotifier(KorvoOperation operation);
    // After dispose identities are still recorded, but nothing is called or published.
    void dispose();
    bool isDisposed() const { return _disposed; }
    const QList<KorvoOperation>& pending() const { return _pending; }
    // How often any of operations has been recorded, published or not. A view that compares it
    // with the count it last drew from knows at once, before the queued event arrives, whether
    // its data changed.
    quint64 recordCount(const KorvoOperationSet& operations) const;

signals:
    // The plain listeners: emitted synchronously by every publication.
    void notified();
    // The event stream: emitted from the event loop, after the publication.
    void notifierEvent(const velmar::KorvoNotifierEvent& event);

private:
    QList<KorvoOperation> drainNotifier();

    QList<KorvoOperation> _pending;
    std::array<quint64, size_t(KorvoOperation::count)> _recordCounts{};
    bool _disposed = false;
};

} // namespace velmar

Q_DECLARE_METATYPE(velmar::KorvoNotifierEvent)
