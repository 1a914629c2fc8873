/*
 * Drives a fading scrollbar thumb and turns drags on it into scroll requests, without scrolling
 * anything itself. The owner supplies the metrics through setMetrics(); scrolls and hovers then
 * pick the axis that hit tests, dragging and painting share. A press becomes a drag only after a
 * hold, moves emit offsets, and the release may emit a fling. Delayed steps carry a serial number,
 * so a later event cancels them by counting it up.
 */
#include "grid/ui/korvo_grid_scrollbar.h"

#include "grid/korvo_grid_scroll.h"

#include <QPainter>

#include <algorithm>

namespace velmar {

namespace {

// Only the moves of this last stretch before the release count for its velocity.
constexpr qint64 VELOCITY_WINDOW_MS = 100;

double between(double from, double to, double t) {
    return from + (to - from) * t;
}

double along(KorvoScrollAxis axis, QPointF position) {
    return axis == KorvoScrollAxis::vertical ? position.y() : position.x();
}

} // namespace

KorvoGridScrollbar::KorvoGridScrollbar(KorvoGridScrollbarConfig config, QColor thumbColor,
                                       TimerSource& timers, QObject* parent)
    : QObject(parent), _config(config), _thumbColor(thumbColor), _timers(timers) {
    _fade.setStartValue(0.0);
    _fade.setEndValue(1.0);
    _fade.setDuration(FADE_MS);
    _fade.setEasingCurve(QEasingCurve::OutCubic);
    // Opacity reads 0 until the first show().
    _fade.setCurrentTime(0);
    connect(&_fade, &QVariantAnimation::valueChanged, this, &KorvoGridScrollbar::repaintNeeded);
    _pressLook.setStartValue(0.0);
    _pressLook.setEndValue(1.0);
    _pressLook.setDuration(PRESS_MS);
    _pressLook.setCurrentTime(0);
    connect(&_pressLook, &QVariantAnimation::valueChanged, this,
            &KorvoGridScrollbar::repaintNeeded);
}

void KorvoGridScrollbar::setMetrics(KorvoScrollMetrics vertical, KorvoScrollMetrics horizontal,
                                    QSizeF size) {
    _vertical = vertical;
    _horizontal = horizontal;
    _size = size;
}

// An axis of none yields the vertical metrics, so hover() tests for none before asking.
const KorvoScrollMetrics& KorvoGridScrollbar::metrics(KorvoScrollAxis axis) const {
    return axis == KorvoScrollAxis::horizontal ? _horizontal : _vertical;
}

QRectF KorvoGridScrollbar::thumbRect() const {
    return KorvoScrollbarGeometry::thumbRect(_shownAxis, metrics(_shownAxis), _size, thickness());
}

void KorvoGridScrollbar::show() {
    cancelFadeOut();
    if (_fade.direction() == QAbstractAnimation::Forward && opacity() >= 1)
        return;
    if (_fade.state() == QAbstractAnimation::Running &&
        _fade.direction() == QAbstractAnimation::Forward)
        return;
    // A fade-out under way turns round from its current opacity instead of restarting from zero.
    _fade.setDirection(QAbstractAnimation::Forward);
    _fade.start();
}

void KorvoGridScrollbar::startFadeOut() {
    if (_dragging)
        return;
    // Each call outdates the wait before it: with calls at 0 and 500 ms, the wait ending at 1200
    // ms finds a newer serial and does nothing, and the fade begins at 1700 ms.
    _timers.singleShot(std::chrono::milliseconds(FADE_OUT_DELAY_MS), this,
                       [this, serial = ++_fadeOutSerial] {
                           if (serial != _fadeOutSerial)
                               return;
                           _fade.setDirection(QAbstractAnimation::Backward);
                           _fade.start();
                       });
}

void KorvoGridScrollbar::scrolled(KorvoScrollAxis axis) {
    if (!metrics(axis).scrollable())
        return;
    _shownAxis = axis;
    // show() has to come first, since it counts up the serial and would cancel a wait started
    // before it.
    show();
    startFadeOut();
    // A fully shown thumb runs no fade to trigger a repaint, yet the scroll has moved it.
    emit repaintNeeded();
}

void KorvoGridScrollbar::hover(QPointF position) {
    const KorvoScrollAxis axis =
        KorvoScrollbarGeometry::hoverAxis(position, _size, _config.hoverWidth);
    if (axis == _hoveredAxis)
        return;
    _hoveredAxis = axis;
    if (axis == KorvoScrollAxis::none || !metrics(axis).scrollable()) {
        startFadeOut();
        return;
    }
    // No fade-out is started here and show() cancels a waiting one, so the thumb stays until
    // another call starts the delay.
    _shownAxis = axis;
    show();
    emit repaintNeeded();
}

void KorvoGridScrollbar::leave() {
    startFadeOut();
}

double KorvoGridScrollbar::thickness() const {
    return between(_config.scrollbarThickness, _config.scrollbarThicknessWhileDragging,
                   pressLook());
}

// A running animation reverses from where it is, so a release during the thickening does not jump
// to the full dragging look first.
void KorvoGridScrollbar::runPressLook(QAbstractAnimation::Direction direction) {
    _pressLook.setDirection(direction);
    if (_pressLook.state() != QAbstractAnimation::Running)
        _pressLook.start();
}

bool KorvoGridScrollbar::onTrack(QPointF position) const {
    const KorvoScrollMetrics& m = metrics(_shownAxis);
    // A fully faded track claims nothing, which leaves the press to the rows.
    return opacity() > 0 && m.scrollable() &&
           KorvoScrollbarGeometry::trackRect(_shownAxis, m, _size, thickness()).contains(position);
}

bool KorvoGridScrollbar::press(QPointF position) {
    if (opacity() <= 0 || !thumbRect().contains(position))
        return false;
    // Moves during the hold are ignored and leave this untouched, so the first move of the drag
    // scrolls by the whole distance since the press.
    _dragAxisOffset = along(_shownAxis, position);
    _samples.clear();
    _timers.singleShot(std::chrono::milliseconds(PRESS_MS), this, [this, serial = ++_pressSerial] {
        if (serial != _pressSerial)
            return;
        _dragging = true;
        runPressLook(QAbstractAnimation::Forward);
        // Cancels a fade-out that was already waiting before the drag; the check in startFadeOut()
        // only stops new ones.
        show();
    });
    return true;
}

void KorvoGridScrollbar::move(QPointF position, qint64 timeMs) {
    if (!_dragging)
        return;
    const double now = along(_shownAxis, position);
    // With moves at 0, 60 and 130 ms, the third drops the first, as 0 is below 130 − 100.
    std::erase_if(_samples, [&](const Sample& sample) {
        return sample.timeMs < timeMs - VELOCITY_WINDOW_MS;
    });
    _samples.push_back({timeMs, now});
    const double delta =
        KorvoScrollbarGeometry::trackToScroll(metrics(_shownAxis), now - _dragAxisOffset);
    _dragAxisOffset = now;
    if (delta != 0)
        emit scrollRequested(_shownAxis, delta);
}

// Averages from the oldest sample still in the window: 40 at 900 ms and a release at 60 at 980 ms
// give 20 × 1000 ÷ 80 = 250 track pixels a second.
double KorvoGridScrollbar::releaseVelocity(double position, qint64 timeMs) const {
    // Filtered again because move() prunes only when the pointer moves: after a rest of over 100
    // ms no sample qualifies and the velocity is 0.
    const auto first = std::ranges::find_if(_samples, [&](const Sample& sample) {
        return sample.timeMs >= timeMs - VELOCITY_WINDOW_MS;
    });
    if (first == _samples.end() || timeMs <= first->timeMs)
        return 0;
    return (position - first->position) * 1000 / double(timeMs - first->timeMs);
}

void KorvoGridScrollbar::release(QPointF position, qint64 timeMs) {
    ++_pressSerial; // a hold still waiting is over
    const bool wasDragging = _dragging;
    // Cleared before startFadeOut(), which returns at once during a drag and would leave the thumb
    // showing.
    _dragging = false;
    if (wasDragging)
        runPressLook(QAbstractAnimation::Backward);
    startFadeOut();
    if (!wasDragging)
        return;
    // The track-to-content conversion used for distances in move() serves here for pixels a
    // second.
    const double velocity = KorvoScrollbarGeometry::trackToScroll(
        metrics(_shownAxis), releaseVelocity(along(_shownAxis, position), timeMs));
    _samples.clear();
    if (KorvoFling{0, velocity}.flings())
        emit flingRequested(_shownAxis, velocity);
}

void KorvoGridScrollbar::paint(QPainter& painter, QPointF origin) const {
    const double fade = opacity();
    const QRectF thumb = thumbRect();
    if (fade <= 0 || thumb.isEmpty())
        return;
    // Capped at half the thickness, where the thumb's ends are full half circles.
    const double radius = std::min(
        between(_config.scrollbarRadius, _config.scrollbarRadiusWhileDragging, pressLook()),
        thickness() / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor thumbColor = _thumbColor;
    // The fade scales the colour's own alpha: 0.5 at half fade paints at 0.25.
    thumbColor.setAlphaF(float(_thumbColor.alphaF() * fade));
    painter.setBrush(thumbColor);
    painter.drawRoundedRect(thumb.translated(origin), radius, radius);
    painter.restore();
}

} // namespace velmar
