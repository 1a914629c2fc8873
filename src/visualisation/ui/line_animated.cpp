/*
 * A 16 ms timer drives the line: each tick turns the clock's elapsed time into a progress, and a
 * changed progress schedules the repaint that draws it.
 */
#include "visualisation/ui/line_animated.h"

#include "visualisation/seven_segment.h"

#include <QPainter>
#include <QTimerEvent>

namespace velmar {

LineAnimated::LineAnimated(QColor color, QWidget* parent) : QWidget(parent), _color(color) {
    // The progress follows this clock and not a count of ticks, so late or merged timer events do
    // not slow the line.
    _clock.start();
    _frameTimer = startTimer(16);
}

void LineAnimated::advanceTo(qint64 elapsedMs) {
    const double progress = seven_segment::lineProgress(elapsedMs, PERIOD_MS);
    if (progress == _progress)
        return;
    _progress = progress;
    update();
}

void LineAnimated::timerEvent(QTimerEvent* event) {
    if (event->timerId() == _frameTimer)
        advanceTo(_clock.elapsed());
}

void LineAnimated::paintEvent(QPaintEvent*) {
    if (_progress <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(_color, 3));
    const double y = height() / 2.0;
    painter.drawLine(QPointF(0, y), QPointF(width() * _progress, y));
}

} // namespace velmar
