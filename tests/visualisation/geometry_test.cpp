// The painted instruments' geometry by value: speedometer scales, ticks, needle and bars; the arc
// gauge's colours, sweep and dots; seven-segment masks and shapes; pie slices; the line.
#include "visualisation/arc_gauge_geometry.h"
#include "visualisation/material_colours.h"
#include "visualisation/pie_slices.h"
#include "visualisation/seven_segment.h"
#include "visualisation/speedometer_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace velmar;

namespace {

// Pins the numbers from which the instruments are painted, without painting anything: the
// functions under test take plain values and return turns, angles, rectangles, polygons or
// colours. For the speedometer, scaleFor() picks a scale from the maximum, and ticks, needle, bars
// and bar colours are all derived from that scale, so a changed scale shifts every one of them.
// The seven-segment tests go from digit to mask to polygons, and the pie tests from counted values
// to coloured, labelled slices. Results that come from inexact fractions are compared with a
// tolerance.
QList<int> majorNumbers(const speedometer::Scale& scale) {
    QList<int> numbers;
    for (const speedometer::Tick& tick : speedometer::ticks(scale))
        if (tick.major)
            numbers.append(tick.number);
    return numbers;
}

// The end value is included when the steps meet it: steps(0, 80, 10) has nine numbers, 0 to 80.
QList<int> steps(int from, int to, int step) {
    QList<int> list;
    for (int n = from; n <= to; n += step)
        list.append(n);
    return list;
}

TEST(Speedometer, ScalesTicksAndNumbers) {
    struct Case {
        double maxValue;
        speedometer::Scale scale;
        qsizetype ticks;
        QList<int> numbers;
    };
    // A scale lists the turn where it starts, the units for each tick and the turn where it ends.
    // Ticks lie a hundredth of a turn apart: for 150 the 86 ticks run from 0.05 to 0.90, and the
    // last one reads 85 * 2 = 170. The end turn itself carries no tick. Numbers stand at every
    // tenth tick on the first scale and at every fifth on the others. A maximum that is not a
    // number gets the same scale as 1000.
    const QList<Case> cases{
        {100, {0.10, 1, 0.91}, 81, steps(0, 80, 10)},
        {150, {0.05, 2, 0.91}, 86, steps(0, 170, 10)},
        {300, {0.05, 4, 0.96}, 91, steps(0, 360, 20)},
        {1000, {0.05, 32, 0.96}, 91, steps(0, 2880, 160)},
        {std::numeric_limits<double>::quiet_NaN(), {0.05, 32, 0.96}, 91, steps(0, 2880, 160)},
    };
    for (const Case& c : cases) {
        const speedometer::Scale scale = speedometer::scaleFor(c.maxValue);
        EXPECT_EQ(scale, c.scale) << c.maxValue;
        EXPECT_EQ(speedometer::ticks(scale).size(), c.ticks) << c.maxValue;
        EXPECT_EQ(majorNumbers(scale), c.numbers) << c.maxValue;
    }
    // With maximum 150 a tick stands every 2 units.
    EXPECT_EQ(speedometer::ticks(speedometer::scaleFor(150))[1].number, 2);
    EXPECT_EQ(speedometer::ticks(speedometer::scaleFor(1000))[1].number, 32);
}

TEST(Speedometer, NeedleAngle) {
    // The needle turns by a hundredth for each tick's worth of units, from the start of the scale:
    // 0.10 + 81 * 0.01 = 0.91, and for maximum 150, 0.05 + 150 / 2 * 0.01 = 0.80.
    EXPECT_NEAR(speedometer::needleTurn(speedometer::scaleFor(100), 81), 0.91, 1e-12);
    EXPECT_NEAR(speedometer::needleTurn(speedometer::scaleFor(150), 150), 0.80, 1e-12);
    // Values below zero are not limited either: 0.10 - 10 * 0.01 puts the needle at 0, before the
    // start of the scale.
    EXPECT_NEAR(speedometer::needleTurn(speedometer::scaleFor(100), -10), 0.0, 1e-12);
    // Not limited: past a full turn for large values.
    EXPECT_GT(speedometer::needleTurn(speedometer::scaleFor(100), 500), 1.0);
}

TEST(Speedometer, BarsLightUpToTheNeedle) {
    const speedometer::Scale scale = speedometer::scaleFor(100);
    const QList<double> bars = speedometer::barTurns(scale, 800);
    ASSERT_FALSE(bars.isEmpty());
    EXPECT_DOUBLE_EQ(bars.first(), 0.10);
    EXPECT_LE(bars.last(), 0.91);
    // Bars stand twice as close as ticks, every 0.005 of a turn.
    EXPECT_NEAR(bars[1] - bars[0], 0.005, 1e-12);
    const auto lit = [&](double value) {
        const double needle = speedometer::needleTurn(scale, value);
        return std::count_if(bars.cbegin(), bars.cend(),
                             [needle](double t) { return speedometer::barLit(t, needle); });
    };
    // A value of -5 puts the needle at 0.05, before the first bar at 0.10, so nothing lights; 1000
    // puts it far past the last bar, so all do. For 40 it stands at 0.50, within the row.
    EXPECT_EQ(lit(-5), 0);
    EXPECT_EQ(lit(1000), bars.size());
    EXPECT_GT(lit(40), 0);
    EXPECT_LT(lit(40), bars.size());
}

TEST(Speedometer, BarColourMixesPastTheEnd) {
    const speedometer::Scale scale = speedometer::scaleFor(100);
    EXPECT_EQ(speedometer::barColour(scale, 0.10, Qt::red), QColor::fromRgba(0xFF558B2F));
    // The mix reaches the end colour at 0.80, before the scale ends at 0.91, so the last bars lie
    // beyond the fraction 1.
    EXPECT_EQ(speedometer::barColour(scale, 0.80, QColor(200, 0, 0)), QColor(200, 0, 0));
    // Beyond the fraction 1 the mix goes on and each channel stays within 0 to 255.
    const QColor beyond = speedometer::barColour(scale, 0.91, QColor(255, 0, 0));
    // Carried on past the end, red would rise above 255, and green and blue would fall below 0,
    // which is no valid colour; the expected values are the limits.
    EXPECT_EQ(beyond.red(), 255);
    EXPECT_EQ(beyond.green(), 0);
    EXPECT_EQ(beyond.blue(), 0);
}

TEST(Speedometer, TickAndBarShapes) {
    const QRectF major = speedometer::tickRect(400, 400, 800, true);
    EXPECT_DOUBLE_EQ(major.width(), 8);
    // A major tick is a hundredth of the size wide and lies below the centre at 400, from 320 to
    // about 363.6 away, as y grows downwards.
    EXPECT_DOUBLE_EQ(major.top(), 400 + 800 / 2.5);
    EXPECT_DOUBLE_EQ(major.bottom(), 400 + 800 / 2.2);
    EXPECT_NEAR(speedometer::tickRect(400, 400, 800, false).width(), 800 / 150.0, 1e-12);
    const QRectF bar = speedometer::barRect(400, 800);
    // The bar ends at x = 400 instead of being centred on it, and its lower edge stays 8, a
    // hundredth of the size, inside the edge at 800.
    EXPECT_DOUBLE_EQ(bar.left(), 380);
    EXPECT_DOUBLE_EQ(bar.right(), 400);
    EXPECT_NEAR(bar.top(), 800 - 800 / 30.0, 1e-9);
    EXPECT_DOUBLE_EQ(bar.bottom(), 792);
}

TEST(ArcGauge, FillColourByThresholds) {
    const QList<double> thresholds{40, 80, 100};
    const QList<QColor> colours{material::orange(), material::indigo(), material::red()};
    struct Case {
        double value;
        QColor colour;
    };
    // A threshold's colour starts strictly above it, so 40 is still green and 41 is orange. The
    // highest threshold passed decides: 5000 lies above all three and takes the last colour.
    for (const Case& c :
         {Case{0, material::green()}, Case{40, material::green()}, Case{41, material::orange()},
          Case{80, material::orange()}, Case{81, material::indigo()}, Case{100, material::indigo()},
          Case{101, material::red()}, Case{5000, material::red()}})
        EXPECT_EQ(arc_gauge::fillColour(c.value, thresholds, colours), c.colour) << c.value;
    // Without thresholds there is nothing to pass, and the base green remains.
    EXPECT_EQ(arc_gauge::fillColour(70, {}, {}), material::green());
}

TEST(ArcGauge, SweepRadiiAndDots) {
    // The full gauge sweeps 270°, and the value is not limited to the maximum: 150 of 100 gives
    // 1.5 * 270 = 405. This is a length of arc; the 405 among the division angles below is a
    // position, 135 + 270.
    EXPECT_DOUBLE_EQ(arc_gauge::valueSweep(150, 100), 405);
    EXPECT_DOUBLE_EQ(arc_gauge::valueSweep(50, 100), 135);
    // The smaller side decides, so that the circle fits: half of 300, not of 400.
    EXPECT_DOUBLE_EQ(arc_gauge::radius(400, 300), 150);
    EXPECT_DOUBLE_EQ(arc_gauge::innerRadius(400, 300), 120);
    EXPECT_EQ(arc_gauge::divisionAngles(), (QList<double>{135, 180, 225, 270, 315, 360, 405}));
    // From 135° to 405°, 55 angles make 54 steps of 5°, nine to each 45° division.
    EXPECT_EQ(arc_gauge::subDivisionAngles().size(), 55);
    EXPECT_DOUBLE_EQ(arc_gauge::subDivisionAngles().last(), 405);
    // For a maximum of 250 the threshold 40 lies at 135 + 43.2 = 178.2°.
    EXPECT_DOUBLE_EQ(arc_gauge::thresholdAngle(40, 250), 135 + 40 * 270 / 250.0);
    // 135° lies at the lower left.
    const QPointF lowerLeft = arc_gauge::pointAt({0, 0}, 10, 135);
    EXPECT_LT(lowerLeft.x(), 0);
    // A positive y is below the centre, since screen coordinates grow downwards.
    EXPECT_GT(lowerLeft.y(), 0);
}

TEST(SevenSegment, MasksOfTheDigits) {
    using namespace seven_segment;
    EXPECT_EQ(segmentMask(7), unsigned(Top | UpperRight | LowerRight));
    EXPECT_EQ(segmentMask(1), unsigned(UpperRight | LowerRight));
    // All seven segment bits are set, the only digit for which this holds.
    EXPECT_EQ(segmentMask(8), 0x7Fu);
    EXPECT_EQ(segmentMask(4), unsigned(UpperLeft | UpperRight | Middle | LowerRight));
    EXPECT_EQ(segmentMask(2), unsigned(Top | UpperRight | Middle | LowerLeft | Bottom));
    // The counts are indexed by digit. One polygon is expected for each lit segment, so this
    // covers the digits whose masks are not spelled out above.
    const int counts[10] = {6, 2, 5, 5, 4, 5, 6, 3, 7, 6};
    for (int digit = 0; digit < 10; ++digit)
        EXPECT_EQ(digitPolygons(digit, 20, {10, 20}).size(), counts[digit]) << digit;
}

TEST(SevenSegment, ElementsOfNumbers) {
    using seven_segment::Element;
    using seven_segment::elementsOf;
    // The second argument is the least number of digits, not a limit: 5 is padded to 05, while 123
    // keeps all three.
    EXPECT_EQ(elementsOf(5, 2), (QList<Element>{{false, 0}, {false, 5}}));
    EXPECT_EQ(elementsOf(123, 2), (QList<Element>{{false, 1}, {false, 2}, {false, 3}}));
    EXPECT_EQ(elementsOf(0, 2), (QList<Element>{{false, 0}, {false, 0}}));
    EXPECT_EQ(elementsOf(-42, 2), (QList<Element>{{true, 0}, {false, 4}, {false, 2}}));
    // The minus is an element of its own and does not count towards the two digits, so -7 becomes
    // minus, 0, 7.
    EXPECT_EQ(elementsOf(-7, 2), (QList<Element>{{true, 0}, {false, 0}, {false, 7}}));
}

TEST(SevenSegment, ShapesOfADigitTwentyHigh) {
    // S = 20: thickness 2, a digit 10 wide, neighbours 2 apart.
    EXPECT_DOUBLE_EQ(seven_segment::gap(20), 2);
    // An eight lights every segment, so its bounding box is that of the whole digit cell: 10 wide
    // and 20 high.
    const QList<QPolygonF> eight = seven_segment::digitPolygons(8, 20, {10, 20});
    const QRectF all = seven_segment::pathOf(eight).boundingRect();
    EXPECT_DOUBLE_EQ(all.left(), 0);
    EXPECT_DOUBLE_EQ(all.right(), 10);
    EXPECT_DOUBLE_EQ(all.top(), 0);
    EXPECT_DOUBLE_EQ(all.bottom(), 20);
    // The top segment is d = 2 thick.
    EXPECT_DOUBLE_EQ(eight[0].boundingRect().height(), 2);
    // On a larger canvas the digit sits at the bottom-right corner.
    EXPECT_DOUBLE_EQ(
        seven_segment::pathOf(seven_segment::digitPolygons(8, 20, {30, 40})).boundingRect().left(),
        20);
    // The minus lies with its lower edge on the centre line.
    const QRectF minus = seven_segment::minusPolygon(20, {10, 20}).boundingRect();
    EXPECT_DOUBLE_EQ(minus.bottom(), 10);
    EXPECT_DOUBLE_EQ(minus.top(), 8);
}

TEST(SevenSegment, Colon) {
    const QList<QRectF> squares = seven_segment::colonSquares(15);
    ASSERT_EQ(squares.size(), 2);
    // Both squares scale with the height 15: a side is a tenth of it, the centres lie a quarter of
    // it to the right, and at one and two thirds of the way down.
    EXPECT_DOUBLE_EQ(squares[0].width(), 1.5);
    EXPECT_EQ(squares[0].center(), QPointF(3.75, 5));
    EXPECT_EQ(squares[1].center(), QPointF(3.75, 10));
}

TEST(LineAnimation, GrowsAndShrinks) {
    EXPECT_DOUBLE_EQ(seven_segment::lineProgress(0), 0);
    EXPECT_DOUBLE_EQ(seven_segment::lineProgress(2000), 0.5);
    EXPECT_DOUBLE_EQ(seven_segment::lineProgress(4000), 1);
    EXPECT_DOUBLE_EQ(seven_segment::lineProgress(6000), 0.5);
    EXPECT_DOUBLE_EQ(seven_segment::lineProgress(8000), 0);
    // The line grows for 4000 and shrinks for 4000, then starts over: 9000 is 1000 into the second
    // round, a quarter of the way up.
    EXPECT_DOUBLE_EQ(seven_segment::lineProgress(9000), 0.25);
}

TEST(PieSlices, SamplesColoursAndLabels) {
    const QList<ClicksPerYear> samples = sampleSlices();
    ASSERT_EQ(samples.size(), 4);
    EXPECT_EQ(samples[0].count, 100);
    EXPECT_EQ(samples[3].arcLabel(), QStringLiteral("3 : 5"));
    // With no counted values the result also has four slices, so a tile without data still has a
    // pie to draw.
    EXPECT_EQ(slicesOf({}, 0xFF000000).size(), 4);
    // One entry takes the tile's colour; a colour without alpha bits is opaque.
    const QList<ClicksPerYear> one = slicesOf({{QStringLiteral("7 digit"), 4}}, 0x00123456);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].arcLabel(), QStringLiteral("7 digit : 4"));
    EXPECT_EQ(one[0].colour, QColor(0x12, 0x34, 0x56, 255));
    // A count of thousands, as every count of the program is written.
    EXPECT_EQ(slicesOf({{QStringLiteral("0"), 12345}}, 0xFF000000)[0].arcLabel(),
              QStringLiteral("0 : 12,345"));
    // Several entries draw a colour each.
    int drawn = 0;
    // The colour source is replaced by a counter, which makes the otherwise free colours
    // predictable. Its first call gives 0x80000001 and the second 0x80000002.
    const QList<ClicksPerYear> two =
        slicesOf({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}}, 0xFF000000,
                 [&drawn] { return 0x80000000u + ++drawn; });
    EXPECT_EQ(drawn, 2);
    // The second entry holds the second colour drawn, so colours are handed out in the order of
    // the entries, and the half-transparent alpha 0x80 is kept.
    EXPECT_EQ(two[1].colour, QColor::fromRgba(0x80000002u));
    EXPECT_EQ(arcLabelColour(QStringLiteral("light")), QColor(244, 67, 54));
    EXPECT_EQ(arcLabelColour(QStringLiteral("dark")), QColor(Qt::white));
}

} // namespace
