/*
 * Draws a dashed, rounded frame around a centred name, at a fixed height.
 */
#include "cards/ui/card_area_hosts.h"

#include <QPainter>

namespace velmar {

HostedViewPlaceholder::HostedViewPlaceholder(const QString& name, int height, QWidget* parent)
    : QWidget(parent), _name(name) {
    setFixedHeight(height);
}

void HostedViewPlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xFF9E9E9E), 1, Qt::DashLine));
    // The extra half pixel centres the one-pixel pen on whole pixels, which keeps the antialiased
    // edges sharp.
    painter.drawRoundedRect(QRectF(rect()).adjusted(5.5, 5.5, -5.5, -5.5), 10, 10);
    painter.drawText(rect(), Qt::AlignCenter, _name);
}

} // namespace velmar
