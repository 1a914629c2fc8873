/*
 * Draws a checkable button as a rounded track with a round knob and an optional label to its
 * right. The checked state and its toggling come from QAbstractButton; only the size and the
 * painting are done here. sizeHint() and paintEvent() lay the label out from the same track width
 * and gap, so the two must change together.
 */
#include "shell/ui/toggle_switch.h"

#include "shell/app_theme.h"

#include <QPainter>

namespace velmar {

namespace {

constexpr qreal RIM = 1.5;
constexpr int LABEL_GAP = 8;

} // namespace

ToggleSwitch::ToggleSwitch(QColor onColour, QWidget* parent)
    : QAbstractButton(parent), _onColour(std::move(onColour)) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const {
    if (text().isEmpty())
        return QSize(TRACK_WIDTH, TRACK_HEIGHT);
    // A text 60 px wide gives 40 + 8 + 60 = 108 px.
    const QFontMetrics metrics = fontMetrics();
    return QSize(TRACK_WIDTH + LABEL_GAP + metrics.horizontalAdvance(text()),
                 std::max(TRACK_HEIGHT, metrics.height()));
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const QColor on = _onColour.isValid() ? _onColour : colours.color(QPalette::Highlight);
    // On: the track keeps its colour and gets a rim of the same hue that reads; off: a rim of the
    // weak text's grey around an empty track.
    const QColor rim = ColorUtils::standingOutOf(
        isChecked() ? on : colours.color(QPalette::PlaceholderText), colours);
    const QPointF origin(0, (height() - TRACK_HEIGHT) / 2.0);
    // A stroke is centred on its path, so half the rim's width is taken off each side: 40 by 22
    // becomes 38 by 16, then 36.5 by 14.5.
    const QRectF track = QRectF(origin, QSizeF(TRACK_WIDTH, TRACK_HEIGHT))
                             .adjusted(1, 3, -1, -3)
                             .adjusted(RIM / 2, RIM / 2, -RIM / 2, -RIM / 2);
    painter.setPen(QPen(rim, RIM));
    painter.setBrush(isChecked() ? QBrush(on) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);

    const qreal knob = TRACK_HEIGHT - 2 - RIM;
    // The knob is 18.5 px wide and starts at 1.75 when off and 19.75 when on; with its rim it
    // stays 1 px from either end.
    const qreal left = isChecked() ? TRACK_WIDTH - knob - 1 - RIM / 2 : 1 + RIM / 2;
    painter.setBrush(colours.color(QPalette::Light));
    painter.drawEllipse(QRectF(origin + QPointF(left, 1 + RIM / 2), QSizeF(knob, knob)));

    if (!text().isEmpty()) {
        painter.setPen(colours.color(QPalette::WindowText));
        painter.drawText(
            QRect(TRACK_WIDTH + LABEL_GAP, 0, width() - TRACK_WIDTH - LABEL_GAP, height()),
            Qt::AlignLeft | Qt::AlignVCenter, text());
    }
}

} // namespace velmar
