#pragma once

#include <QColor>
#include <QWidget>

namespace velmar {

// A whole number in seven-segment digits: at least `minDigits` digits (zeros in front), a minus
// in front of a negative number, each element S/2 wide and S high and S/10 apart. Without a
// colour the digits take the text colour of the current theme at each paint.
class DigitalNumber : public QWidget {
    Q_OBJECT
public:
    DigitalNumber(qint64 value, int minDigits, double digitHeight, QColor color = {},
                  QWidget* parent = nullptr);

    void setValue(qint64 value);
    qint64 value() const { return _value; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 _value;
    int _minDigits;
    double _digitHeight;
    QColor _color;
};

// A seven-segment colon S high and S/2 wide; without a colour in the theme's text colour.
class DigitalColon : public QWidget {
    Q_OBJECT
public:
    DigitalColon(double colonHeight, QColor color = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double _colonHeight;
    QColor _color;
};

} // namespace velmar
