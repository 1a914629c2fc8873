/*
 * Draws a turning arc whose angle and length are computed afresh in each paint from the time since
 * the widget was shown. The frame ticker only asks for repaints and holds no position, so late or
 * dropped frames do not slow the motion.
 */
#include "shell/ui/circular_progress_indicator.h"

#include <QPainter>

#include <cmath>

namespace velmar {

namespace {

constexpr double fullCircle = 360.0;
constexpr double shortestArc = 20.0;
constexpr double longestArc = 270.0;

} // namespace

CircularProgressIndicator::CircularProgressIndicator(QWidget* parent, TimerSource& timers)
    : QWidget(parent), _timers(timers), _frames(timers, [this] { update(); }) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CircularProgressIndicator::sizeHint() const {
    return {diameter, diameter};
}

void CircularProgressIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Taken before the ticker starts, so that each showing begins at zero turns with the shortest
    // arc.
    _shownAt = _timers.monotonicMsecs();
    _frames.start();
}

void CircularProgressIndicator::hideEvent(QHideEvent* event) {
    _frames.stop();
    QWidget::hideEvent(event);
}

void CircularProgressIndicator::paintEvent(QPaintEvent*) {
    const double turns = double(_timers.monotonicMsecs() - _shownAt) / turnMs;
    // The arc's length swings between its shortest and longest once per turn.
    const double swing = (1.0 - std::cos(turns * 2.0 * M_PI)) / 2.0;
    // At half a turn the cosine is -1, swing is 1 and the span 270 degrees; at a whole turn it is
    // back to 20.
    const double span = shortestArc + swing * (longestArc - shortestArc);
    const double start = std::fmod(turns * fullCircle * 1.5, fullCircle);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Highlight), strokeWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The pen paints half its width outside the circle, so the circle is inset: a 36 px widget
    // gives a side of 32 at offset 2.
    const int side = std::min(width(), height()) - strokeWidth;
    const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    // Qt counts angles in 1/16 degree, anticlockwise: negative spans run clockwise.
    painter.drawArc(circle, int(-start * 16), int(-span * 16));
}

} // namespace velmar
