#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace velmar {

// Paints the speedometer dial on a square canvas: outer disc, inner ring, ticks with numbers, the
// bar ring lit up to the needle, the needle, its hub and the value. Every length is a fraction of
// the canvas width, so the dial scales with the space it gets.
class SpeedometerPainter {
public:
    SpeedometerPainter(QColor color, double maxValue, double value);

    void paint(QPainter& painter, QSizeF size) const;

private:
    void drawMarkers(QPainter& painter, double w, QPointF c) const;
    void drawSpeedIndicators(QPainter& painter, double w, QPointF c) const;
    void drawNeedle(QPainter& painter, double w, QPointF c) const;
    void drawNeedleHolder(QPainter& painter, double w, QPointF c) const;
    void drawSpeed(QPainter& painter, double w, QPointF c) const;

    QColor _color;
    double _maxValue;
    double _value;
};

// The speedometer of a dashboard tile: paints itself from the value it is given, without
// animation.
class SpeedometerAppl : public QWidget {
    Q_OBJECT
public:
    SpeedometerAppl(double value, QColor color, double maxValue, QWidget* parent = nullptr);

    void setValue(double value);
    double value() const { return _value; }
    QColor color() const { return _color; }
    double maxValue() const { return _maxValue; }
    QSize sizeHint() const override { return {800, 800}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double _value;
    QColor _color;
    double _maxValue;
};

} // namespace velmar
