/*
 * Sorts left presses into taps and holds with one single-shot timer, which a press starts and a
 * release stops.
 */
#include "trace/ui/long_press_button.h"

#include <QMouseEvent>

namespace velmar {

LongPressButton::LongPressButton(QWidget* parent) : QToolButton(parent) {
    _hold.setSingleShot(true);
    _hold.setInterval(LONG_PRESS);
    connect(&_hold, &QTimer::timeout, this, [this] {
        _longPressed = true;
        emit longPressed();
    });
}

void LongPressButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        _longPressed = false;
        _hold.start();
    }
    QToolButton::mousePressEvent(event);
}

void LongPressButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // An idle timer means the hold has fired or no left press started it, so neither case
        // gives a tap.
        const bool wasHeld = _longPressed || !_hold.isActive();
        _hold.stop();
        if (!wasHeld && rect().contains(event->position().toPoint()))
            emit tapped();
    }
    QToolButton::mouseReleaseEvent(event);
}

} // namespace velmar
