/*
 * Draws the arc gauge with a short-lived painter object that the widget creates for each paint.
 * KdgaugeviewAppl keeps the value and the look, and setValue() just stores and asks for a repaint;
 * KdGaugeCustomPainter turns them into arcs, dots and text with the geometry from arc_gauge.
 * Nothing is cached between paints.
 */
#include "visualisation/ui/kdgaugeview_appl.h"

#include "visualisation/arc_gauge_geometry.h"
#include "visualisation/material_colours.h"

#include <QPainter>

#include <cmath>

namespace velmar {

namespace {

void drawDot(QPainter& painter, QPointF centre, double radius, const QColor& colour) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(centre, radius, radius);
}

// Qt's arcs run counter-clockwise in sixteenths of a degree; ours clockwise in degrees.
void drawArc(QPainter& painter, const QRectF& square, double start, double sweep,
             const QColor& colour) {
    QPen pen(colour, arc_gauge::STROKE_WIDTH);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Both angles change sign because of the opposite direction: a clockwise sweep of 270 degrees
    // becomes -4320 sixteenths.
    painter.drawArc(square, int(std::lround(-start * 16)), int(std::lround(-sweep * 16)));
}

} // namespace

KdGaugeCustomPainter::KdGaugeCustomPainter(double value, GaugeTextStyle valueTextStyle,
                                           double maxValue, QList<double> thresholds,
                                           QList<QColor> thresholdColors)
    : _value(value), _valueTextStyle(valueTextStyle), _maxValue(maxValue),
      _thresholds(std::move(thresholds)), _thresholdColors(std::move(thresholdColors)) {}

// The order is the stacking: the value arc covers the track, the dots lie over both and the number
// comes last. Arcs and dots share the centre of the area, and the shorter side sets the dot sizes,
// so at 200 pixels the division dots have a radius of 2.4, the subdivision dots 1 and the
// threshold dots 3.
void KdGaugeCustomPainter::paint(QPainter& painter, QSizeF size) const {
    using namespace arc_gauge;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(size.width(), size.height());
    const QPointF c(size.width() / 2, size.height() / 2);
    const double r = radius(size.width(), size.height());
    const double inner = innerRadius(size.width(), size.height());
    const QRectF square(c.x() - r, c.y() - r, 2 * r, 2 * r);
    QColor track = material::grey();
    track.setAlphaF(0.4);
    drawArc(painter, square, START_ANGLE, SWEEP_ANGLE, track);
    drawArc(painter, square, START_ANGLE, valueSweep(_value, _maxValue),
            fillColour(_value, _thresholds, _thresholdColors));
    for (double angle : divisionAngles())
        drawDot(painter, pointAt(c, inner, angle), 0.012 * s, material::blue());
    for (double angle : subDivisionAngles())
        drawDot(painter, pointAt(c, inner, angle), 0.005 * s, material::blue());
    // Thresholds and colours are paired by index; a threshold beyond the end of the colour list
    // gets a green dot.
    for (qsizetype i = 0; i < _thresholds.size(); ++i)
        drawDot(painter, pointAt(c, inner, thresholdAngle(_thresholds[i], _maxValue)), 0.015 * s,
                _thresholdColors.value(i, material::green()));
    drawSpeedText(painter, size);
    painter.restore();
}

// The text is centred in the whole area and not in the ring. The value is rounded to the nearest
// whole number, halves away from zero, so 99.5 shows as 100 while the arc still uses 99.5.
void KdGaugeCustomPainter::drawSpeedText(QPainter& painter, QSizeF size) const {
    QFont font;
    font.setPixelSize(_valueTextStyle.pixelSize);
    font.setBold(_valueTextStyle.bold);
    painter.setFont(font);
    // Needed even for black text, because drawDot() leaves the painter without a pen and text is
    // drawn with the pen.
    painter.setPen(_valueTextStyle.color);
    painter.drawText(QRectF(QPointF(0, 0), size), Qt::AlignCenter | Qt::TextWordWrap,
                     QString::number(std::llround(_value)));
}

KdgaugeviewAppl::KdgaugeviewAppl(QList<QColor> thresholdColors, QList<double> thresholds,
                                 double maxValue, double value, GaugeTextStyle valueTextStyle,
                                 QWidget* parent)
    : QWidget(parent), _thresholdColors(std::move(thresholdColors)),
      _thresholds(std::move(thresholds)), _maxValue(maxValue), _value(value),
      _valueTextStyle(valueTextStyle) {
    setMinimumSize(120, 120);
}

// An equal value causes no repaint, so repeated samples cost next to nothing.
void KdgaugeviewAppl::setValue(double value) {
    if (value == _value)
        return;
    _value = value;
    update();
}

void KdgaugeviewAppl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The painter object draws from the origin, so the contents margins are applied here: with
    // margins of 20 the drawing starts at (20, 20) and is 40 smaller each way.
    const QRect area = contentsRect();
    painter.translate(area.topLeft());
    KdGaugeCustomPainter(_value, _valueTextStyle, _maxValue, _thresholds, _thresholdColors)
        .paint(painter, area.size());
}

} // namespace velmar
