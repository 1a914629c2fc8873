/*
 * Paints radio buttons and check boxes itself and leaves every other primitive to the base style.
 * For both, drawPrimitive picks the shape, inkOf turns the option's state and palette into
 * colours, and squareOf gives the area to draw in. An invalid fill colour is the sign for an empty
 * indicator, at which the drawing stops after the outline.
 */
#include "shell/ui/readable_indicator_style.h"

#include "shell/app_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

namespace velmar {

namespace {

constexpr qreal RIM = 1.5;

struct IndicatorInk {
    QColor rim;
    QColor fill; // invalid: no fill
    QColor mark;
};

IndicatorInk inkOf(const QStyleOption& option) {
    const QPalette& colours = option.palette;
    // A partly checked box counts as chosen, so it gets the fill too.
    const bool chosen = option.state & (QStyle::State_On | QStyle::State_NoChange);
    // Disabled is tested first: a chosen indicator keeps its fill but loses the primary colour,
    // and its mark takes the window colour to show on the grey.
    if (!(option.state & QStyle::State_Enabled))
        return {colours.color(QPalette::Disabled, QPalette::WindowText),
                chosen ? colours.color(QPalette::Disabled, QPalette::WindowText) : QColor(),
                colours.color(QPalette::Window)};
    if (!chosen)
        return {
            ColorUtils::standingOutOf(colours.color(QPalette::PlaceholderText), colours), {}, {}};
    const QColor primary = colours.color(QPalette::Highlight);
    return {ColorUtils::standingOutOf(primary, colours), primary, ColorUtils::textOn(primary)};
}

// The indicator's square, centred in the option's rectangle, inset so that the rim lies inside.
QRectF squareOf(const QRect& rect) {
    const qreal side = std::min(rect.width(), rect.height());
    const QRectF square(rect.x() + (rect.width() - side) / 2.0,
                        rect.y() + (rect.height() - side) / 2.0, side, side);
    // The pen straddles the outline, so half its width plus half a pixel is taken off each side,
    // 1.25 in all. A 16 by 20 rectangle at 0,0 gives a square of 16 at 0,2, and then one of 13.5
    // at 1.25,3.25.
    return square.adjusted(RIM / 2 + 0.5, RIM / 2 + 0.5, -RIM / 2 - 0.5, -RIM / 2 - 0.5);
}

void drawRadio(const QStyleOption& option, QPainter& painter) {
    const IndicatorInk ink = inkOf(option);
    const QRectF ring = squareOf(option.rect);
    painter.setPen(QPen(ink.rim, RIM));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring);
    if (!ink.fill.isValid())
        return;
    // A quarter off each side leaves a dot half as wide as the ring: 6.75 in a ring of 13.5.
    const qreal inset = ring.width() / 4;
    painter.setPen(QPen(ink.rim, 1));
    painter.setBrush(ink.fill);
    painter.drawEllipse(ring.adjusted(inset, inset, -inset, -inset));
}

void drawCheckBox(const QStyleOption& option, QPainter& painter) {
    const IndicatorInk ink = inkOf(option);
    const QRectF box = squareOf(option.rect);
    painter.setPen(QPen(ink.rim, RIM));
    painter.setBrush(ink.fill.isValid() ? QBrush(ink.fill) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(box, 2, 2);
    if (!ink.fill.isValid())
        return;
    painter.setPen(QPen(ink.mark, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal w = box.width();
    const QPointF at = box.topLeft();
    // Partly checked draws a level dash across the middle half instead of the tick.
    if (option.state & QStyle::State_NoChange) {
        painter.drawLine(at + QPointF(0.25 * w, 0.5 * w), at + QPointF(0.75 * w, 0.5 * w));
        return;
    }
    // Fractions of the box's width, so the tick scales with it; y grows downwards, which makes the
    // second point the lowest.
    painter.drawPolyline(QPolygonF{at + QPointF(0.22 * w, 0.52 * w),
                                   at + QPointF(0.42 * w, 0.72 * w),
                                   at + QPointF(0.78 * w, 0.3 * w)});
}

} // namespace

// The proxy style takes ownership of the style created here.
ReadableIndicatorStyle::ReadableIndicatorStyle(const QString& baseStyleName)
    : QProxyStyle(QStyleFactory::create(baseStyleName)) {}

void ReadableIndicatorStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                           QPainter* painter, const QWidget* widget) const {
    if (element != PE_IndicatorRadioButton && element != PE_IndicatorCheckBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // The painter is the caller's: its pen, brush and render hints must come back unchanged.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (element == PE_IndicatorRadioButton)
        drawRadio(*option, *painter);
    else
        drawCheckBox(*option, *painter);
    painter->restore();
}

} // namespace velmar
