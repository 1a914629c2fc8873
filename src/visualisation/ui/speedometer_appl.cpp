/*
 * Paints a round dial from a colour, a maximum and a value. The widget only stores these; each
 * repaint hands them to a short-lived painter object, which works on the largest centred square.
 * Angles are given in turns, where 1 is a full circle clockwise and 0 points straight down. Ticks,
 * bars and needle derive their turns from the same scale, so they agree with each other. Layers go
 * from back to front: the hub covers the needle's base, and the number comes last.
 */
#include "visualisation/ui/speedometer_appl.h"

#include "visualisation/speedometer_geometry.h"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace velmar {

namespace {

// Runs `draw` with the canvas turned by `turn` (clockwise) about `centre`.
template <typename Draw>
void drawRotated(QPainter& painter, QPointF centre, double turn, Draw draw) {
    // A turn of 0.25 rotates by 90 degrees. Moving the centre to the origin and back makes it the
    // fixed point of the rotation. Besides the transform, restore() also undoes the pen and brush
    // that `draw` sets.
    painter.save();
    painter.translate(centre);
    painter.rotate(turn * 360.0);
    painter.translate(-centre);
    draw();
    painter.restore();
}

QFont boldPixelFont(double pixels) {
    QFont font;
    // Qt takes only pixel sizes above 0. On a dial 8 wide, w / 20 is 0.4 and rounds to 0, which is
    // raised to 1.
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setBold(true);
    return font;
}

} // namespace

SpeedometerPainter::SpeedometerPainter(QColor color, double maxValue, double value)
    : _color(color), _maxValue(maxValue), _value(value) {}

// Lengths come from the width alone, while the centre uses the height too, so `size` has to be
// square for the dial to fit. The outer save and restore leave the caller's painter as it was.
void SpeedometerPainter::paint(QPainter& painter, QSizeF size) const {
    const double w = size.width();
    const QPointF c(size.width() / 2, size.height() / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor disc = _color;
    disc.setAlphaF(0.2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(c, w / 2.2, w / 2.2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(c, w / 4, w / 4);
    drawMarkers(painter, w, c);
    drawSpeedIndicators(painter, w, c);
    drawNeedle(painter, w, c);
    drawNeedleHolder(painter, w, c);
    drawSpeed(painter, w, c);
    painter.restore();
}

void SpeedometerPainter::drawMarkers(QPainter& painter, double w, QPointF c) const {
    const speedometer::Scale scale = speedometer::scaleFor(_maxValue);
    painter.setFont(boldPixelFont(w / 20));
    const QFontMetricsF metrics(painter.font());
    for (const speedometer::Tick& tick : speedometer::ticks(scale)) {
        drawRotated(painter, c, tick.turn, [&] {
            painter.fillRect(speedometer::tickRect(c.x(), c.y(), w, tick.major), _color);
        });
        if (!tick.major)
            continue;
        const QString text = QString::number(tick.number);
        const QSizeF textSize(metrics.horizontalAdvance(text), metrics.height());
        // Turned with the tick about the centre, then back about its own centre: it stays upright.
        const QPointF unturned(c.x(), 0.8 * w + textSize.width() / 2);
        // Rotates the offset by hand, since turning the canvas would tilt the text. With w = 800,
        // a text 40 wide and a turn of 0.25, the offset (0, 260) becomes (-260, 0), so the number
        // is centred at (140, 400), left of the middle. Half the text width is part of the radius,
        // so there the inner edge stays 240 from the centre however wide the number is.
        const double radians = tick.turn * 2 * M_PI;
        const QPointF offset = unturned - c;
        const QPointF at(c.x() + offset.x() * std::cos(radians) - offset.y() * std::sin(radians),
                         c.y() + offset.x() * std::sin(radians) + offset.y() * std::cos(radians));
        painter.setPen(_color);
        painter.drawText(
            QRectF(at - QPointF(textSize.width() / 2, textSize.height() / 2), textSize),
            Qt::AlignCenter, text);
    }
}

void SpeedometerPainter::drawSpeedIndicators(QPainter& painter, double w, QPointF c) const {
    const speedometer::Scale scale = speedometer::scaleFor(_maxValue);
    // In the same unit as the bars' turns, so barLit() can compare the two directly.
    const double needle = speedometer::needleTurn(scale, _value);
    const QRectF bar = speedometer::barRect(c.x(), w);
    QColor shadow = _color;
    shadow.setAlphaF(0.25);
    for (double turn : speedometer::barTurns(scale, w)) {
        // The shadow falls under the unturned bar, at the bottom of the dial.
        painter.fillRect(bar.translated(0, 2), shadow);
        drawRotated(painter, c, turn, [&] {
            if (speedometer::barLit(turn, needle)) {
                painter.fillRect(bar, speedometer::barColour(scale, turn, _color));
            } else {
                painter.setPen(QPen(QColor(255, 255, 255, 138), 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(bar);
            }
        });
    }
}

void SpeedometerPainter::drawNeedle(QPainter& painter, double w, QPointF c) const {
    const double turn = speedometer::needleTurn(speedometer::scaleFor(_maxValue), _value);
    drawRotated(painter, c, turn, [&] {
        // Drawn pointing straight down, which is turn 0, and then rotated. With w = 700 the base
        // is 20 wide and the tip lies 280 from the centre.
        const QPolygonF needle({QPointF(c.x() - w / 70, c.y()), QPointF(c.x() + w / 70, c.y()),
                                QPointF(c.x(), c.y() + w / 2.5)});
        painter.setPen(Qt::NoPen);
        painter.setBrush(_color);
        painter.drawPolygon(needle);
    });
}

void SpeedometerPainter::drawNeedleHolder(QPainter& painter, double w, QPointF c) const {
    // The gradient reaches farther than the hub: with w = 300 its radius is 36 against the hub's
    // 20. The hub shows the inner 56 % of it, orange on its way to _color.
    QRadialGradient gradient(c, 1.2 * (w / 10));
    gradient.setColorAt(0, QColor::fromRgba(0xFFFF9800));
    gradient.setColorAt(0.7, _color);
    gradient.setColorAt(0.9, _color);
    gradient.setColorAt(1.0, Qt::black);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(c, w / 15, w / 15);
}

void SpeedometerPainter::drawSpeed(QPainter& painter, double w, QPointF c) const {
    painter.setFont(boldPixelFont(w / 12));
    painter.setPen(_color);
    // Rounded to a whole number with halves away from zero, so 59.5 reads 60, while the needle
    // uses the unrounded value.
    const QString text = QString::number(std::llround(_value));
    const QFontMetricsF metrics(painter.font());
    const double width = metrics.horizontalAdvance(text);
    // The box starts w / 10 below the centre and so clears the hub, whose radius is w / 15.
    painter.drawText(QRectF(c.x() - width / 2, c.y() + w / 10, width, metrics.height()),
                     Qt::AlignCenter, text);
}

SpeedometerAppl::SpeedometerAppl(double value, QColor color, double maxValue, QWidget* parent)
    : QWidget(parent), _value(value), _color(color), _maxValue(maxValue) {
    setMinimumSize(120, 120);
}

void SpeedometerAppl::setValue(double value) {
    if (value == _value)
        return;
    _value = value;
    update();
}

void SpeedometerAppl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The dial is laid out for a square: paint on the largest square, centred.
    const QRectF area = contentsRect();
    const double side = std::min(area.width(), area.height());
    // In an area of 300 x 200 the side is 200 and the origin moves to (50, 0).
    painter.translate(area.center() - QPointF(side / 2, side / 2));
    SpeedometerPainter(_color, _maxValue, _value).paint(painter, QSizeF(side, side));
}

} // namespace velmar
