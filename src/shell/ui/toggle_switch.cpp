#include "shell/ui/toggle_switch.h"

#include <QPainter>

namespace velmar {

ToggleSwitch::ToggleSwitch(QColor onColour, QWidget* parent)
    : QAbstractButton(parent), _onColour(std::move(onColour)) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

QSize ToggleSwitch::sizeHint() const {
    return QSize(40, 22);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    const QColor on = _onColour.isValid() ? _onColour : palette().color(QPalette::Highlight);
    painter.setBrush(isChecked() ? on : palette().color(QPalette::Mid));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double knob = height() - 2;
    const double left = isChecked() ? width() - knob - 1 : 1;
    painter.setBrush(palette().color(QPalette::Light));
    painter.drawEllipse(QRectF(left, 1, knob, knob));
}

} // namespace velmar
