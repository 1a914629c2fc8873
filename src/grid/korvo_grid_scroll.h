#pragma once

#include "grid/korvo_grid_state_manager.h"
#include "grid/korvo_scrollbar_geometry.h"

#include <QPointF>
#include <QString>

#include <cmath>
#include <optional>

namespace velmar {

// Which axes an edge-scroll update (a selection or column drag near an edge) may move.
enum class KorvoGridScrollUpdateDirection { all, horizontal, vertical };

QString toString(KorvoGridScrollUpdateDirection value);
inline bool isHorizontal(KorvoGridScrollUpdateDirection value) {
    return value != KorvoGridScrollUpdateDirection::vertical;
}
inline bool isVertical(KorvoGridScrollUpdateDirection value) {
    return value != KorvoGridScrollUpdateDirection::horizontal;
}

// The lines a dragging pointer must cross to scroll the body: above `up` (the rows' top + 10),
// below `down` (the rows' bottom − 10), left of `left` (the grid's left + 13), right of `right`
// (the grid's right − 10). All in the pointer's coordinates.
struct KorvoScrollEdges {
    static constexpr double ROWS_MARGIN = 10;
    static constexpr double LEFT_MARGIN = 13;
    static constexpr double RIGHT_MARGIN = 10;

    double up = 0;
    double down = 0;
    double left = 0;
    double right = 0;

    static KorvoScrollEdges around(QRectF grid, double rowsTop, double rowsBottom);
    // Never while nothing can be selected.
    bool needMovingScroll(KorvoGridSelectingMode mode, QPointF pointer,
                          KorvoMoveDirection direction) const;
};

// The horizontal offset that brings a column fully into view when the keyboard moves onto it
// from its neighbour, or nothing when it is already fully visible. start and width place the
// column in the body, offset is the body's scroll offset and visible the body's shown width (the
// grid's width less the frozen panes and their divider lines).
std::optional<double> horizontalOffsetToShowColumn(KorvoMoveDirection direction, double start,
                                                   double width, double offset, double visible);

// The movement that goes on after the scrollbar's thumb is released at speed: the offset keeps
// the release velocity (pixels a second), slowing down exponentially, and stops once slower than
// STOP_VELOCITY. A release slower than MIN_VELOCITY does not fling.
struct KorvoFling {
    static constexpr double TIME_CONSTANT_MS = 325;
    static constexpr double MIN_VELOCITY = 50;
    static constexpr double STOP_VELOCITY = 20;

    double from = 0;
    double velocity = 0;

    bool flings() const { return std::abs(velocity) >= MIN_VELOCITY; }
    qint64 durationMs() const;
    double offsetAt(qint64 elapsedMs) const;
};

// Edge scrolling: while a drag rests beyond an edge, the body runs to that end of its content at
// half the grid's width per second, in one linear movement, instead of reacting to every pointer
// move. Time is given by the caller (milliseconds of any steady clock), so that the view drives
// it from its frame timer and tests from plain numbers.
class KorvoEdgeScroller {
public:
    // Where each axis stands now; maxExtent is its largest offset.
    struct Axes {
        KorvoScrollMetrics vertical;
        KorvoScrollMetrics horizontal;
    };

    // One pointer update; returns whether an axis is scrolling afterwards.
    bool update(KorvoGridSelectingMode mode, const KorvoScrollEdges& edges, QPointF pointer,
                KorvoGridScrollUpdateDirection direction, const Axes& axes, double gridWidth,
                qint64 nowMs);
    // Ends the movement on the direction's axes where it is.
    void stop(KorvoGridScrollUpdateDirection direction);

    bool isRunning(KorvoScrollAxis axis, qint64 nowMs) const;
    bool isRunning(qint64 nowMs) const {
        return isRunning(KorvoScrollAxis::vertical, nowMs) ||
               isRunning(KorvoScrollAxis::horizontal, nowMs);
    }
    // The offset of a movement at nowMs (its end once it is over), nothing without a movement.
    std::optional<double> offsetAt(KorvoScrollAxis axis, qint64 nowMs) const;

private:
    struct Run {
        double from = 0;
        double to = 0;
        qint64 startMs = 0;
        qint64 durationMs = 0;
    };

    bool scroll(KorvoMoveDirection direction, const Axes& axes, double gridWidth, qint64 nowMs);
    std::optional<Run>& run(KorvoScrollAxis axis) {
        return axis == KorvoScrollAxis::vertical ? _vertical : _horizontal;
    }
    const std::optional<Run>& run(KorvoScrollAxis axis) const {
        return axis == KorvoScrollAxis::vertical ? _vertical : _horizontal;
    }

    std::optional<Run> _vertical;
    std::optional<Run> _horizontal;
};

} // namespace velmar
