#pragma once

#include "grid/korvo_grid_scroll.h"
#include "grid/korvo_grid_state_manager.h"

#include <QPointF>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace velmar {

// The lane a grid event takes through the event manager: at once, the first of a window, the last
// of a window, or the last after a pause.
enum class KorvoGridEventType { normal, throttleTrailing, throttleLeading, debounce };
QString toString(KorvoGridEventType value);
QString toString(KorvoMoveDirection value);

// What a view noticed and wants applied to the grid's state: posted to the event manager, which
// passes it on through its lane and then calls handler(). A throttled or debounced event carries
// its window.
class KorvoGridEvent {
public:
    virtual ~KorvoGridEvent() = default;

    KorvoGridEventType type() const { return _type; }
    const std::optional<std::chrono::milliseconds>& duration() const { return _duration; }

    virtual void handler(KorvoGridStateManager& stateManager) = 0;
    // Debounced events with different keys wait in windows of their own, so that a burst from one
    // source never swallows the last event of another; null shares the lane's one window.
    virtual const void* debounceKey() const { return nullptr; }

protected:
    explicit KorvoGridEvent(KorvoGridEventType type = KorvoGridEventType::normal,
                            std::optional<std::chrono::milliseconds> duration = std::nullopt);

private:
    KorvoGridEventType _type;
    std::optional<std::chrono::milliseconds> _duration;
};

enum class KorvoGridGestureType {
    onTapUp,
    onLongPressStart,
    onLongPressMoveUpdate,
    onLongPressEnd,
    onDoubleTap,
    onSecondaryTap
};

// A pointer gesture on a cell. offset is the pointer in the grid's coordinates; rowIdx the row's
// index among the shown rows.
class KorvoGridCellGestureEvent : public KorvoGridEvent {
public:
    KorvoGridCellGestureEvent(KorvoGridGestureType gestureType, QPointF offset, KorvoCell* cell,
                              KorvoColumn* column, qint64 rowIdx);
    void handler(KorvoGridStateManager& stateManager) override;

    const KorvoGridGestureType gestureType;
    const QPointF offset;
    KorvoCell* const cell;
    KorvoColumn* const column;
    const qint64 rowIdx;

private:
    void onTapUp(KorvoGridStateManager& stateManager);
    void onLongPressStart(KorvoGridStateManager& stateManager);
    void onLongPressMoveUpdate(KorvoGridStateManager& stateManager);
    void onLongPressEnd(KorvoGridStateManager& stateManager);
    void setCurrentCellIfNot(KorvoGridStateManager& stateManager, bool notify);
};

// Rows dropped on the row at targetIdx.
class KorvoGridDragRowsEvent : public KorvoGridEvent {
public:
    KorvoGridDragRowsEvent(std::vector<KorvoRow*> rows, qint64 targetIdx);
    void handler(KorvoGridStateManager& stateManager) override;

    const std::vector<KorvoRow*> rows;
    const qint64 targetIdx;
};

// A keyboard move that met the grid's edge. Changes nothing itself: direct listeners of the event
// manager react to it (the column filter takes the focus on Arrow Up from row 0).
class KorvoGridCannotMoveCurrentCellEvent : public KorvoGridEvent {
public:
    KorvoGridCannotMoveCurrentCellEvent(KorvoGridCellPosition cellPosition,
                                        KorvoMoveDirection direction);
    void handler(KorvoGridStateManager&) override {}

    const KorvoGridCellPosition cellPosition;
    const KorvoMoveDirection direction;
};

// An edit of a column's filter field: the column's filter row takes the text (an empty text
// removes it). Debounced by the column filter's window, one window per column, so that only the
// last edit of a burst of typing filters the rows.
class KorvoGridChangeColumnFilterEvent : public KorvoGridEvent {
public:
    KorvoGridChangeColumnFilterEvent(KorvoColumn* column, KorvoFilterType filterType,
                                     QString filterValue, std::chrono::milliseconds window);
    void handler(KorvoGridStateManager& stateManager) override;
    const void* debounceKey() const override { return column; }

    KorvoColumn* const column;
    const KorvoFilterType filterType;
    const QString filterValue;
};

// A pointer update while a selection or a column is dragged: scrolls the body near its edges.
// The first of every 10 ms is taken.
class KorvoGridScrollUpdateEvent : public KorvoGridEvent {
public:
    static constexpr std::chrono::milliseconds WINDOW{10};

    KorvoGridScrollUpdateEvent(QPointF offset, KorvoGridScrollUpdateDirection scrollDirection);
    void handler(KorvoGridStateManager& stateManager) override;

    const QPointF offset; // the pointer, in the grid's coordinates
    const KorvoGridScrollUpdateDirection scrollDirection;
};

} // namespace velmar
