/*
 * Works out when the grid's body scrolls by itself and where it stands at a given time, from plain
 * coordinates and times passed in. During a drag, KorvoEdgeScroller::update asks KorvoScrollEdges
 * whether the pointer is past an edge and starts a timed Run on that axis, and offsetAt later
 * reads the position from that Run. The column helper and the fling are separate calculations that
 * remember nothing between calls. A scroller's state is its two optional Runs, and since a Run
 * stores its start time, calls on one scroller must use the same clock.
 */
#include "grid/korvo_grid_scroll.h"

#include <algorithm>
#include <cmath>

namespace velmar {

// The enumerator's number indexes the names, so their order must match the enum.
QString toString(KorvoGridScrollUpdateDirection value) {
    static const char* const names[] = {"all", "horizontal", "vertical"};
    return QStringLiteral("KorvoGridScrollUpdateDirection.") + QLatin1String(names[int(value)]);
}

KorvoScrollEdges KorvoScrollEdges::around(QRectF grid, double rowsTop, double rowsBottom) {
    // Values follow the field order up, down, left, right: rows from 40 to 400 give 50 and 390.
    return {rowsTop + ROWS_MARGIN, rowsBottom - ROWS_MARGIN, grid.left() + LEFT_MARGIN,
            grid.right() - RIGHT_MARGIN};
}

// The comparisons are strict: a pointer exactly on a line does not scroll.
bool KorvoScrollEdges::needMovingScroll(KorvoGridSelectingMode mode, QPointF pointer,
                                        KorvoMoveDirection direction) const {
    if (mode == KorvoGridSelectingMode::none)
        return false;
    switch (direction) {
    case KorvoMoveDirection::up:
        return pointer.y() < up;
    case KorvoMoveDirection::down:
        return pointer.y() > down;
    case KorvoMoveDirection::left:
        return pointer.x() < left;
    case KorvoMoveDirection::right:
        return pointer.x() > right;
    }
    return false;
}

std::optional<double> horizontalOffsetToShowColumn(KorvoMoveDirection direction, double start,
                                                   double width, double offset, double visible) {
    const double end = start + width;
    if (direction == KorvoMoveDirection::right) {
        if (start <= offset)
            return start;
        // Aligns the column's right end with the view's. With offset 100 and visible 300, a column
        // at 350 to 450 gives 150; one at 200 to 300 gives 0, so nothing moves.
        const double aligned = end - visible;
        return aligned <= offset ? std::nullopt : std::optional(aligned);
    }
    if (direction == KorvoMoveDirection::left) {
        if (end > offset + visible)
            return end - visible;
        return start > offset ? std::nullopt : std::optional(start);
    }
    return std::nullopt;
}

qint64 KorvoFling::durationMs() const {
    if (!flings())
        return 0;
    // Solves |velocity| · e^(−t / 325) = STOP_VELOCITY for t: 1000 pixels a second gives 325 · ln
    // 50, rounded up to 1272 ms.
    return qint64(std::ceil(TIME_CONSTANT_MS * std::log(std::abs(velocity) / STOP_VELOCITY)));
}

double KorvoFling::offsetAt(qint64 elapsedMs) const {
    const double t = double(std::clamp<qint64>(elapsedMs, 0, durationMs()));
    // The integral of the decaying velocity; / 1000 turns milliseconds into seconds. A release at
    // 1000 travels about 318.5 pixels.
    return from + velocity * TIME_CONSTANT_MS / 1000 * (1 - std::exp(-t / TIME_CONSTANT_MS));
}

bool KorvoEdgeScroller::update(KorvoGridSelectingMode mode, const KorvoScrollEdges& edges,
                               QPointF pointer, KorvoGridScrollUpdateDirection direction,
                               const Axes& axes, double gridWidth, qint64 nowMs) {
    const auto tryScroll = [&](KorvoMoveDirection towards) {
        return edges.needMovingScroll(mode, pointer, towards) &&
               scroll(towards, axes, gridWidth, nowMs);
    };
    // An axis whose pointer left its edges stops at once, the other keeps running: a drag from
    // the bottom-left corner along the left edge no longer scrolls down.
    if (isHorizontal(direction) && !tryScroll(KorvoMoveDirection::left) &&
        !tryScroll(KorvoMoveDirection::right))
        _horizontal.reset();
    // An axis outside the direction is left untouched, so a horizontal update does not end a
    // vertical run.
    if (isVertical(direction) && !tryScroll(KorvoMoveDirection::up) &&
        !tryScroll(KorvoMoveDirection::down))
        _vertical.reset();
    return isRunning(nowMs);
}

bool KorvoEdgeScroller::scroll(KorvoMoveDirection direction, const Axes& axes, double gridWidth,
                               qint64 nowMs) {
    const bool vertical =
        direction == KorvoMoveDirection::up || direction == KorvoMoveDirection::down;
    const KorvoScrollAxis axis = vertical ? KorvoScrollAxis::vertical : KorvoScrollAxis::horizontal;
    if (isRunning(axis, nowMs))
        return true; // the running movement continues
    if (gridWidth <= 0)
        return false;
    const KorvoScrollMetrics& metrics = vertical ? axes.vertical : axes.horizontal;
    const bool towardsStart =
        direction == KorvoMoveDirection::up || direction == KorvoMoveDirection::left;
    const double target = towardsStart ? metrics.minExtent : metrics.maxExtent;
    const double distance = std::abs(target - metrics.pixels);
    // A distance of 1200 in a grid 800 wide takes 3000 ms. The minimum of 1 keeps offsetAt from
    // dividing by zero when the axis is already at its end.
    const qint64 duration = std::max<qint64>(1, qint64(distance / (gridWidth / 2) * 1000));
    run(axis) = Run{metrics.pixels, target, nowMs, duration};
    return true;
}

void KorvoEdgeScroller::stop(KorvoGridScrollUpdateDirection direction) {
    if (isHorizontal(direction))
        _horizontal.reset();
    if (isVertical(direction))
        _vertical.reset();
}

bool KorvoEdgeScroller::isRunning(KorvoScrollAxis axis, qint64 nowMs) const {
    const std::optional<Run>& r = run(axis);
    // A finished Run stays stored: this turns false while offsetAt still gives the end offset.
    return r && nowMs < r->startMs + r->durationMs;
}

std::optional<double> KorvoEdgeScroller::offsetAt(KorvoScrollAxis axis, qint64 nowMs) const {
    const std::optional<Run>& r = run(axis);
    if (!r)
        return std::nullopt;
    const double t = std::clamp(double(nowMs - r->startMs) / double(r->durationMs), 0.0, 1.0);
    return r->from + (r->to - r->from) * t;
}

} // namespace velmar
