#pragma once

#include <QColor>
#include <QList>
#include <QRectF>

namespace velmar::speedometer {

// Angles are in turns, clockwise from straight down (the direction of an unturned needle).

// The scale a maximum selects: the zero's angle, value units per 0.01 turn, the end's angle.
struct Scale {
    double startTurn = 0.05;
    int scale = 8;
    double endTurn = 0.91;
    friend bool operator==(const Scale&, const Scale&) = default;
};
Scale scaleFor(double maxValue);

struct Tick {
    double turn = 0;
    int number = 0;
    bool major = false; // its number is a multiple of 10: long, wide and labelled
};
// startTurn, then 0.01 further each, while not past endTurn (accumulated in double precision).
QList<Tick> ticks(const Scale& scale);

// The needle's angle; not limited to the scale.
double needleTurn(const Scale& scale, double value);

// The bar ring: positions from startTurn in steps of 4/width turns while not past endTurn.
QList<double> barTurns(const Scale& scale, double width);
// A bar is lit when it lies before the needle.
inline bool barLit(double barTurn, double needle) {
    return barTurn < needle;
}
// The lit colour of a bar: 0xFF558B2F mixed toward the gauge colour by (turn - startTurn) / 0.7,
// per channel, not limited to the fraction 1, each channel held within 0 to 255.
QColor barColour(const Scale& scale, double barTurn, const QColor& gaugeColour);

// Unturned shapes on a w-wide square canvas centred on (cx, cy).
QRectF tickRect(double cx, double cy, double width, bool major);
QRectF barRect(double cx, double width);

} // namespace velmar::speedometer
