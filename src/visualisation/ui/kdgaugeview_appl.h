#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QWidget>

class QPainter;

namespace velmar {

// The look of the arc gauge's value text.
struct GaugeTextStyle {
    QColor color = Qt::black;
    int pixelSize = 20;
    bool bold = true;
};

// Paints the arc gauge: a 270° track open at the bottom, the value arc in the colour its
// thresholds give, division, subdivision and threshold dots, and the value in the middle.
class KdGaugeCustomPainter {
public:
    KdGaugeCustomPainter(double value, GaugeTextStyle valueTextStyle, double maxValue,
                         QList<double> thresholds, QList<QColor> thresholdColors);

    void paint(QPainter& painter, QSizeF size) const;

private:
    void drawSpeedText(QPainter& painter, QSizeF size) const;

    double _value;
    GaugeTextStyle _valueTextStyle;
    double _maxValue;
    QList<double> _thresholds;
    QList<QColor> _thresholdColors;
};

// The arc gauge of a dashboard tile: paints itself from the value it is given, without animation.
class KdgaugeviewAppl : public QWidget {
    Q_OBJECT
public:
    KdgaugeviewAppl(QList<QColor> thresholdColors, QList<double> thresholds, double maxValue,
                    double value, GaugeTextStyle valueTextStyle, QWidget* parent = nullptr);

    void setValue(double value);
    double value() const { return _value; }
    QSize sizeHint() const override { return {300, 300}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QColor> _thresholdColors;
    QList<double> _thresholds;
    double _maxValue;
    double _value;
    GaugeTextStyle _valueTextStyle;
};

} // namespace velmar
