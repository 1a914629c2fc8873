/*
 * Turns what the views report into calls on the state manager: an event keeps the data it was
 * built with, and its handler() applies that data when its lane lets it through. Filter edits are
 * debounced and scroll updates throttled, while the other events take the normal lane. A long
 * press runs as a sequence: the start turns selecting on, moves extend the range and post scroll
 * events, and the end turns selecting off and stops the scrolling.
 */
#include "grid/korvo_grid_event.h"

#include "grid/korvo_grid_event_manager.h"
#include "grid/korvo_grid_view_services.h"

#include <algorithm>

namespace velmar {

QString toString(KorvoGridEventType value) {
    // Indexed by the enumerator's value, so the names must stand in the order of the enum, and a
    // value added there needs a name here.
    static const char* const names[] = {"normal", "throttleTrailing", "throttleLeading",
                                        "debounce"};
    return QStringLiteral("KorvoGridEventType.") + QLatin1StringView(names[int(value)]);
}

QString toString(KorvoMoveDirection value) {
    // Must keep the order of KorvoMoveDirection, for the same reason as above.
    static const char* const names[] = {"left", "right", "up", "down"};
    return QStringLiteral("KorvoMoveDirection.") + QLatin1StringView(names[int(value)]);
}

KorvoGridEvent::KorvoGridEvent(KorvoGridEventType type,
                               std::optional<std::chrono::milliseconds> duration)
    : _type(type), _duration(duration) {}

// ---- cell gestures ----

KorvoGridCellGestureEvent::KorvoGridCellGestureEvent(KorvoGridGestureType gestureType,
                                                     QPointF offset, KorvoCell* cell,
                                                     KorvoColumn* column, qint64 rowIdx)
    : gestureType(gestureType), offset(offset), cell(cell), column(column), rowIdx(rowIdx) {}

void KorvoGridCellGestureEvent::handler(KorvoGridStateManager& stateManager) {
    switch (gestureType) {
    case KorvoGridGestureType::onTapUp:
        onTapUp(stateManager);
        break;
    case KorvoGridGestureType::onLongPressStart:
        onLongPressStart(stateManager);
        break;
    case KorvoGridGestureType::onLongPressMoveUpdate:
        onLongPressMoveUpdate(stateManager);
        break;
    case KorvoGridGestureType::onLongPressEnd:
        onLongPressEnd(stateManager);
        break;
    case KorvoGridGestureType::onSecondaryTap:
        if (stateManager.onRowSecondaryTap)
            stateManager.onRowSecondaryTap({stateManager.getRowByIdx(rowIdx)});
        break;
    case KorvoGridGestureType::onDoubleTap: // cells report no double taps
        break;
    }
}

void KorvoGridCellGestureEvent::setCurrentCellIfNot(KorvoGridStateManager& stateManager,
                                                    bool notify) {
    // Repeated move updates of one long press thus do not set the same current cell again each
    // time.
    if (!stateManager.isCurrentCell(cell))
        stateManager.setCurrentCell(cell, rowIdx, notify);
}

void KorvoGridCellGestureEvent::onTapUp(KorvoGridStateManager& stateManager) {
    if (!stateManager.hasFocus()) {
        stateManager.setKeepFocus(true);
        // A tap on another cell goes on below, so it both takes the focus and acts on the cell.
        if (stateManager.isCurrentCell(cell))
            return; // the tap only brings the focus back
    }
    if (stateManager.isSelectingInteraction()) {
        const KorvoGridKeyPressed held = stateManager.view()->keyPressed();
        // Shift wins when both keys are held: it moves the selecting position to this cell, while
        // Ctrl toggles the row.
        if (held.shift) {
            stateManager.setCurrentSelectingPosition(
                KorvoGridCellPosition{stateManager.columnIndex(column), rowIdx});
        } else if (held.ctrl) {
            stateManager.toggleSelectingRow(rowIdx);
        }
        if (stateManager.mode() == KorvoGridMode::multiSelect)
            stateManager.handleOnSelected();
        return;
    }
    switch (stateManager.mode()) {
    case KorvoGridMode::select:
        // The first tap makes the cell current and a second tap on it reports the selection;
        // selectWithOneTap does both at once.
        if (stateManager.isCurrentCell(cell))
            stateManager.handleOnSelected();
        else
            stateManager.setCurrentCell(cell, rowIdx);
        return;
    case KorvoGridMode::selectWithOneTap:
        setCurrentCellIfNot(stateManager, true);
        stateManager.handleOnSelected();
        return;
    case KorvoGridMode::multiSelect:
        stateManager.toggleSelectingRow(rowIdx);
        stateManager.handleOnSelected();
        return;
    case KorvoGridMode::normal:
    case KorvoGridMode::popup:
        break;
    }
    // The first tap makes a cell current and the second opens it for editing. A tap during an edit
    // goes to setCurrentCell(), even on the current cell.
    if (!stateManager.isCurrentCell(cell) || stateManager.isEditing())
        stateManager.setCurrentCell(cell, rowIdx);
    else
        stateManager.setEditing(true);
}

void KorvoGridCellGestureEvent::onLongPressStart(KorvoGridStateManager& stateManager) {
    // The pressed cell becomes current first because it is one corner of the selected range; the
    // selecting position set by later moves is the other.
    setCurrentCellIfNot(stateManager, false);
    stateManager.setSelecting(true);
    if (stateManager.selectingMode() == KorvoGridSelectingMode::row)
        stateManager.toggleSelectingRow(rowIdx);
}

void KorvoGridCellGestureEvent::onLongPressMoveUpdate(KorvoGridStateManager& stateManager) {
    setCurrentCellIfNot(stateManager, false);
    stateManager.setCurrentSelectingPositionWithOffset(offset);
    // The selecting position follows each move handled, but scrolling goes through the event
    // manager so that its 10 ms window thins out the calls: of moves at 0, 4, 8 and 12 ms, those
    // at 0 and 12 scroll.
    if (KorvoGridEventManager* events = stateManager.eventManager())
        events->addEvent(std::make_shared<KorvoGridScrollUpdateEvent>(
            offset, KorvoGridScrollUpdateDirection::all));
}

void KorvoGridCellGestureEvent::onLongPressEnd(KorvoGridStateManager& stateManager) {
    setCurrentCellIfNot(stateManager, true);
    stateManager.setSelecting(false);
    // The last scroll update may have left the view scrolling, so it is stopped in all directions.
    if (KorvoGridViewServices* view = stateManager.view())
        view->stopScroll(KorvoGridScrollUpdateDirection::all);
    // Reported once the press has ended, not during the moves that change the range.
    if (stateManager.mode() == KorvoGridMode::multiSelect)
        stateManager.handleOnSelected();
}

// ---- other events ----

KorvoGridDragRowsEvent::KorvoGridDragRowsEvent(std::vector<KorvoRow*> rows, qint64 targetIdx)
    : rows(std::move(rows)), targetIdx(targetIdx) {}

void KorvoGridDragRowsEvent::handler(KorvoGridStateManager& stateManager) {
    stateManager.moveRowsByIndex(rows, targetIdx);
}

KorvoGridCannotMoveCurrentCellEvent::KorvoGridCannotMoveCurrentCellEvent(
    KorvoGridCellPosition cellPosition, KorvoMoveDirection direction)
    : cellPosition(cellPosition), direction(direction) {}

// The caller gives the window. With 300 ms, edits to a, ab and abc that come 100 ms apart filter
// once, for abc, 300 ms after the last.
KorvoGridChangeColumnFilterEvent::KorvoGridChangeColumnFilterEvent(KorvoColumn* column,
                                                                   KorvoFilterType filterType,
                                                                   QString filterValue,
                                                                   std::chrono::milliseconds window)
    : KorvoGridEvent(KorvoGridEventType::debounce, window), column(column),
      filterType(std::move(filterType)), filterValue(std::move(filterValue)) {}

void KorvoGridChangeColumnFilterEvent::handler(KorvoGridStateManager& stateManager) {
    // The column may have been removed while the edit waited for its window.
    const auto& columns = stateManager.columnList().originalList();
    // Only the address is compared; column is not dereferenced here, since the object it points to
    // may be gone.
    if (std::ranges::find(columns, column) == columns.end())
        return;
    stateManager.changeColumnFilter(column, filterType, filterValue);
}

KorvoGridScrollUpdateEvent::KorvoGridScrollUpdateEvent(
    QPointF offset, KorvoGridScrollUpdateDirection scrollDirection)
    : KorvoGridEvent(KorvoGridEventType::throttleLeading, WINDOW), offset(offset),
      scrollDirection(scrollDirection) {}

void KorvoGridScrollUpdateEvent::handler(KorvoGridStateManager& stateManager) {
    if (KorvoGridViewServices* view = stateManager.view())
        view->scrollUpdate(offset, scrollDirection);
}

} // namespace velmar
