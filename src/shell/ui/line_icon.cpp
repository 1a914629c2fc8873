/*
 * Paints a figure once into a transparent pixmap wrapped as an icon, and reads icon colours from a
 * widget's palette.
 */
#include "shell/ui/line_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace velmar {

QIcon lineIcon(const QColor& colour, const std::function<void(QPainter&)>& drawFigure,
               const QColor& disc) {
    constexpr int grid = 24;
    constexpr qreal scale = 2;
    QPixmap pixmap(int(grid * scale), int(grid * scale));
    // Set before painting starts, so that the 48 x 48 pixels measure 24 x 24 in the painter's
    // coordinates.
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (disc.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(disc);
        painter.drawEllipse(QRectF(0, 0, grid, grid));
    }
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without this the disc's brush would also fill the figure's closed shapes.
    painter.setBrush(Qt::NoBrush);
    drawFigure(painter);
    return QIcon(pixmap);
}

QColor iconInk(const QWidget& widget, QPalette::ColorRole role) {
    return widget.palette().color(QPalette::Active, role);
}

} // namespace velmar
