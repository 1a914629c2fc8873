#pragma once

#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>

namespace velmar::seven_segment {

enum Segment : unsigned {
    Top = 1u << 0,
    UpperLeft = 1u << 1,
    UpperRight = 1u << 2,
    Middle = 1u << 3,
    LowerLeft = 1u << 4,
    LowerRight = 1u << 5,
    Bottom = 1u << 6,
};

// The segments lit for a digit 0 to 9; none for anything else.
unsigned segmentMask(int digit);

// One element of a number: a digit, or the minus in front.
struct Element {
    bool minus = false;
    int digit = 0;
    friend bool operator==(const Element&, const Element&) = default;
};
// The elements of a number, most significant first: the digits of its magnitude padded with
// zeros to `minDigits`, after a minus when it is negative.
QList<Element> elementsOf(qint64 value, int minDigits);
// Neighbouring elements stand S/10 apart; each is S/2 wide and S high.
inline double gap(double digitHeight) {
    return digitHeight / 10;
}

// The polygons of a digit's lit segments, drawn in a box S/2 wide and S high at the bottom-right
// corner of a canvas of `canvas` size.
QList<QPolygonF> digitPolygons(int digit, double digitHeight, QSizeF canvas);
// The minus: the bottom segment's shape lifted so that its lower edge lies on the centre line.
QPolygonF minusPolygon(double digitHeight, QSizeF canvas);
// The colon's two squares of side S/10, centred at x = S/4 and y = S/3 and 2S/3.
QList<QRectF> colonSquares(double colonHeight);

// Every polygon filled into one path.
QPainterPath pathOf(const QList<QPolygonF>& polygons);

// The animated line's progress after `elapsedMs`: 0 to 1 over `periodMs`, back to 0 over the next
// `periodMs`, and so on.
double lineProgress(qint64 elapsedMs, qint64 periodMs = 4000);

} // namespace velmar::seven_segment
