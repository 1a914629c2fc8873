/*
 * Paints whole numbers and colons as seven-segment shapes, taking the geometry from seven_segment.
 * sizeHint() and paintEvent() of DigitalNumber both split the value with elementsOf() and use the
 * same gap, so the size asked for fits what is drawn; a change to the spacing has to be made in
 * both.
 */
#include "visualisation/ui/digital_number.h"

#include "visualisation/seven_segment.h"

#include <QPainter>

#include <cmath>

namespace velmar {

namespace {

// A colour given at construction, or else the theme's text colour as the palette holds it now.
QColor inkOf(const QWidget& widget, const QColor& given) {
    // An invalid QColor, the default argument, stands for "no colour given". The palette is read
    // at each paint and not stored, so a theme change needs no update here.
    return given.isValid() ? given : widget.palette().color(QPalette::WindowText);
}

} // namespace

DigitalNumber::DigitalNumber(qint64 value, int minDigits, double digitHeight, QColor color,
                             QWidget* parent)
    : QWidget(parent), _value(value), _minDigits(minDigits), _digitHeight(digitHeight),
      _color(color) {}

void DigitalNumber::setValue(qint64 value) {
    if (value == _value)
        return;
    // A live value changes with every frame: the layout around is asked again only when the
    // size changes (with the number of digits).
    const QSize before = sizeHint();
    _value = value;
    if (sizeHint() != before)
        updateGeometry();
    update();
}

// A minus sign counts as an element like a digit. For a height of 20 and three elements the width
// is 3 * 10 plus two gaps; with gaps of 2 that makes 34. Fractions are rounded up so that the last
// element is not cut off, and the max() keeps the gap count from going below zero.
QSize DigitalNumber::sizeHint() const {
    const auto count = double(seven_segment::elementsOf(_value, _minDigits).size());
    const double width =
        count * _digitHeight / 2 + std::max(0.0, count - 1) * seven_segment::gap(_digitHeight);
    return QSize(int(std::ceil(width)), int(std::ceil(_digitHeight)));
}

void DigitalNumber::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(inkOf(*this, _color));
    const QSizeF canvas(_digitHeight / 2, _digitHeight);
    double x = 0;
    for (const seven_segment::Element& element : seven_segment::elementsOf(_value, _minDigits)) {
        painter.save();
        // Each shape is built for a cell at the origin and moved to its place; save() and
        // restore() keep the shifts from adding up.
        painter.translate(x, 0);
        if (element.minus)
            painter.drawPolygon(seven_segment::minusPolygon(_digitHeight, canvas));
        else
            painter.drawPath(seven_segment::pathOf(
                seven_segment::digitPolygons(element.digit, _digitHeight, canvas)));
        painter.restore();
        x += canvas.width() + seven_segment::gap(_digitHeight);
    }
}

DigitalColon::DigitalColon(double colonHeight, QColor color, QWidget* parent)
    : QWidget(parent), _colonHeight(colonHeight), _color(color) {}

QSize DigitalColon::sizeHint() const {
    return QSize(int(std::ceil(_colonHeight / 2)), int(std::ceil(_colonHeight)));
}

void DigitalColon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (const QRectF& square : seven_segment::colonSquares(_colonHeight))
        painter.fillRect(square, inkOf(*this, _color));
}

} // namespace velmar
