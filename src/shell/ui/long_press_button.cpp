#include "shell/ui/long_press_button.h"

#include <QMouseEvent>

namespace velmar {

LongPressButton::LongPressButton(TimerSource& timers, QWidget* parent)
    : QToolButton(parent), _timers(timers) {
    setAutoRaise(true);
}

void LongPressButton::mousePressEvent(QMouseEvent* event) {
    QToolButton::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    _held = true;
    _longPressFired = false;
    const int serial = ++_pressSerial;
    _timers.singleShot(std::chrono::milliseconds(LONG_PRESS_MS), this, [this, serial] {
        if (serial != _pressSerial || !_held)
            return;
        _longPressFired = true;
        emit longPressed();
    });
}

void LongPressButton::mouseReleaseEvent(QMouseEvent* event) {
    QToolButton::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !_held)
        return;
    _held = false;
    ++_pressSerial;
    if (!_longPressFired && rect().contains(event->position().toPoint()))
        emit tapped();
}

} // namespace velmar
