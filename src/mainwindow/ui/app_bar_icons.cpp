/*
 * Draws the app bar's line icons from vector strokes at run time. icon() prepares a transparent
 * pixmap for each of two pixel densities, sets the painter's scale and pen, and lets draw() add
 * the strokes. draw() relies on that set-up and sets no pen or brush of its own, so closed shapes
 * stay outlines. Both pixmaps end up in one QIcon, from which Qt picks by the screen's pixel
 * ratio.
 */
#include "mainwindow/ui/app_bar_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace velmar::AppBarIcons {

namespace {

// Figures are drawn on a 24 x 24 grid.
void draw(QPainter& p, Figure figure) {
    switch (figure) {
    case Figure::Chart:
        p.drawLine(QPointF(3, 21), QPointF(3, 3));
        p.drawLine(QPointF(3, 21), QPointF(21, 21));
        p.drawPolyline(QPolygonF({{6, 16}, {10, 10}, {14, 13}, {20, 5}}));
        break;
    case Figure::Bell: {
        QPainterPath bell;
        bell.moveTo(5, 17);
        bell.lineTo(7, 14);
        bell.lineTo(7, 10);
        // The control points at y 4 only pull the curve: the dome's top lies at y 5.5, halfway
        // between x 7 and 17.
        bell.cubicTo(7, 4, 17, 4, 17, 10);
        bell.lineTo(17, 14);
        bell.lineTo(19, 17);
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawLine(QPointF(10, 20), QPointF(14, 20));
        break;
    }
    case Figure::Folder: {
        QPainterPath folder;
        folder.moveTo(3, 6);
        folder.lineTo(9, 6);
        folder.lineTo(11, 8);
        folder.lineTo(21, 8);
        folder.lineTo(21, 19);
        folder.lineTo(3, 19);
        folder.closeSubpath();
        p.drawPath(folder);
        break;
    }
    case Figure::Wifi:
    case Figure::WifiOff:
        // Qt takes arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
        // this runs from 45 to 135 degrees, centred on the top. Both arcs share the centre (12,
        // 15).
        p.drawArc(QRectF(2, 5, 20, 20), 45 * 16, 90 * 16);
        p.drawArc(QRectF(6, 9, 12, 12), 45 * 16, 90 * 16);
        p.drawEllipse(QPointF(12, 18), 1.2, 1.2);
        if (figure == Figure::WifiOff)
            p.drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
    case Figure::Usb:
        p.drawLine(QPointF(12, 3), QPointF(12, 20));
        p.drawPolyline(QPolygonF({{12, 15}, {7, 11}, {7, 8}}));
        p.drawPolyline(QPolygonF({{12, 12}, {17, 9}, {17, 6}}));
        p.drawEllipse(QPointF(12, 20), 1.8, 1.8);
        p.drawRect(QRectF(5.5, 6, 3, 2));
        p.drawEllipse(QPointF(17, 5), 1.5, 1.5);
        break;
    case Figure::BusLoad:
        // The upper half of a circle around (12, 14), the point where the needle starts and
        // through which the base line runs.
        p.drawArc(QRectF(3, 5, 18, 18), 0, 180 * 16);
        p.drawLine(QPointF(12, 14), QPointF(17, 8));
        p.drawLine(QPointF(3, 14), QPointF(21, 14));
        break;
    case Figure::Play: {
        QPainterPath play;
        // The polygon is added open; closing the subpath draws the third side, from (7, 20) back
        // to (7, 4).
        play.addPolygon(QPolygonF({{7, 4}, {19, 12}, {7, 20}}));
        play.closeSubpath();
        p.drawPath(play);
        break;
    }
    case Figure::Sync:
        // The arcs cover 30 to 180 and 210 to 360 degrees, which leaves two gaps of 30 degrees
        // opposite each other.
        p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
        p.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
        p.drawPolyline(QPolygonF({{17, 3}, {19, 8}, {14, 8}}));
        p.drawPolyline(QPolygonF({{7, 21}, {5, 16}, {10, 16}}));
        break;
    case Figure::Channel:
        p.drawRoundedRect(QRectF(3, 6, 18, 12), 2, 2);
        p.drawLine(QPointF(7, 10), QPointF(7, 14));
        p.drawLine(QPointF(12, 10), QPointF(12, 14));
        p.drawLine(QPointF(17, 10), QPointF(17, 14));
        break;
    case Figure::Schedule:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawPolyline(QPolygonF({{12, 7}, {12, 12}, {16, 14}}));
        break;
    case Figure::Refresh:
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 300 * 16);
        p.drawPolyline(QPolygonF({{14, 2}, {17, 5.5}, {13, 7.5}}));
        break;
    case Figure::Menu:
        for (const double y : {6.0, 12.0, 18.0})
            p.drawEllipse(QPointF(12, y), 1.2, 1.2);
        break;
    case Figure::Drawer:
        for (const double y : {6.0, 12.0, 18.0})
            p.drawLine(QPointF(4, y), QPointF(20, y));
        break;
    }
}

} // namespace

QIcon icon(Figure figure, const QColor& colour) {
    QIcon result;
    for (const qreal scale : {1.0, 2.0}) {
        // 30 x 30 pixels at scale 1 and 60 x 60 at scale 2; with the pixel ratio set below, both
        // measure 30 units for the painter.
        QPixmap pixmap(QSize(SIZE, SIZE) * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Maps the 24-unit grid to the icon: 30 / 24 = 1.25, which also widens the 1.8 pen to 2.25
        // units.
        painter.scale(SIZE / 24.0, SIZE / 24.0);
        painter.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        draw(painter, figure);
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace velmar::AppBarIcons
