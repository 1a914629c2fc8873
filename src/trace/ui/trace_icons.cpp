/*
 * Paints the icons at run time instead of loading image files. traceIcon() prepares a transparent
 * pixmap and a painter whose scale, pen and brush suit the requested kind, then drawFigure() adds
 * the strokes in grid coordinates, without knowing the final pixel size. Painter settings made
 * before drawFigure() hold for the whole figure unless the figure changes them itself.
 */
#include "trace/ui/trace_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace velmar {

namespace {

// Figures on a 24 x 24 grid.
void drawFigure(QPainter& p, TraceIcon kind) {
    const auto line = [&](QPointF a, QPointF b) { p.drawLine(a, b); };
    // `y` is the height of both ends and `dy` the offset of the tip. Painter coordinates grow
    // downwards, so a positive `dy` points down: chevron(9, 6) runs (6,9), (12,15), (18,9), while
    // chevron(15, -6) has its ends at 15 and its tip at 9.
    const auto chevron = [&](double y, double dy) {
        p.drawPolyline(QPolygonF{{6, y}, {12, y + dy}, {18, y}});
    };
    const auto funnel = [&] {
        p.drawPolygon(QPolygonF{{4, 5}, {20, 5}, {14, 12}, {14, 19}, {10, 21}, {10, 12}});
    };
    switch (kind) {
    case TraceIcon::ChevronDown:
        chevron(9, 6);
        break;
    case TraceIcon::ChevronUp:
        chevron(15, -6);
        break;
    case TraceIcon::Delete:
        p.drawRect(QRectF(7, 8, 10, 12));
        line({5, 6}, {19, 6});
        line({10, 4}, {14, 4});
        line({10, 11}, {10, 17});
        line({14, 11}, {14, 17});
        break;
    case TraceIcon::Send:
        p.drawPolygon(QPolygonF{{3, 4}, {21, 12}, {3, 20}, {6, 12}});
        line({6, 12}, {13, 12});
        break;
    case TraceIcon::FunnelOutlined:
        funnel();
        break;
    case TraceIcon::FunnelWithLines:
        funnel();
        line({15, 15}, {22, 15});
        line({16, 18}, {22, 18});
        line({17, 21}, {22, 21});
        break;
    case TraceIcon::Timer:
        p.drawEllipse(QPointF(12, 13), 8, 8);
        line({12, 13}, {12, 8});
        line({12, 13}, {15, 15});
        line({10, 3}, {14, 3});
        break;
    case TraceIcon::ArrowsOpposed:
        line({8, 4}, {8, 20});
        p.drawPolyline(QPolygonF{{5, 7}, {8, 4}, {11, 7}});
        line({16, 4}, {16, 20});
        p.drawPolyline(QPolygonF{{13, 17}, {16, 20}, {19, 17}});
        break;
    case TraceIcon::ArrowDown:
        line({12, 4}, {12, 20});
        p.drawPolyline(QPolygonF{{7, 15}, {12, 20}, {17, 15}});
        break;
    case TraceIcon::Upload:
        line({12, 16}, {12, 4});
        p.drawPolyline(QPolygonF{{7, 9}, {12, 4}, {17, 9}});
        p.drawPolyline(QPolygonF{{4, 15}, {4, 20}, {20, 20}, {20, 15}});
        break;
    case TraceIcon::Save:
        p.drawPolygon(QPolygonF{{4, 4}, {17, 4}, {20, 7}, {20, 20}, {4, 20}});
        p.drawRect(QRectF(8, 4, 7, 5));
        p.drawRect(QRectF(7, 13, 10, 7));
        break;
    case TraceIcon::Clear:
        line({6, 6}, {18, 18});
        line({18, 6}, {6, 18});
        break;
    case TraceIcon::Pause:
        p.drawRect(QRectF(7, 5, 3, 14));
        p.drawRect(QRectF(14, 5, 3, 14));
        break;
    case TraceIcon::Play:
        p.drawPolygon(QPolygonF{{8, 5}, {19, 12}, {8, 19}});
        break;
    case TraceIcon::CircledLeft:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        line({17, 12}, {7, 12});
        p.drawPolyline(QPolygonF{{11, 8}, {7, 12}, {11, 16}});
        break;
    case TraceIcon::CircledRight:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        line({7, 12}, {17, 12});
        p.drawPolyline(QPolygonF{{13, 8}, {17, 12}, {13, 16}});
        break;
    case TraceIcon::CircledDropDown:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        // The brush is set only after the circle is drawn, so the circle stays an outline and just
        // the triangle is filled. It needs no restoring, because traceIcon() makes a new painter
        // for each icon.
        p.setBrush(p.pen().color());
        p.drawPolygon(QPolygonF{{8, 10}, {16, 10}, {12, 15}});
        break;
    }
}

} // namespace

QIcon traceIcon(TraceIcon kind, const QColor& colour, int size) {
    QPixmap pixmap(size, size);
    // A new pixmap has undefined content until it is filled; the transparent ground lets the
    // button behind show through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    painter.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // These two are solid shapes; the other kinds start without a brush, so their closed polygons
    // stay hollow.
    const bool filled = kind == TraceIcon::Pause || kind == TraceIcon::Play;
    painter.setBrush(filled ? QBrush(colour) : Qt::NoBrush);
    drawFigure(painter, kind);
    return QIcon(pixmap);
}

} // namespace velmar
