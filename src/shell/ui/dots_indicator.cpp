#include "shell/ui/dots_indicator.h"

#include "shell/dots_indicator_metrics.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <cmath>

namespace velmar {

using DotsIndicatorMetrics::slotWidth;

DotsIndicator::DotsIndicator(int itemCount, QWidget* parent)
    : QWidget(parent), _itemCount(itemCount) {}

double DotsIndicator::dotDiameter(int index) const {
    return DotsIndicatorMetrics::dotDiameter(_page, index);
}

QPointF DotsIndicator::dotCentre(int index) const {
    return QPointF(rowStart() + (index + 0.5) * slotWidth, height() / 2.0);
}

QSize DotsIndicator::sizeHint() const {
    return QSize(qCeil(_itemCount * slotWidth), qCeil(slotWidth));
}

void DotsIndicator::setPage(double page) {
    _page = page;
    update();
}

void DotsIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::gray);
    for (int index = 0; index < _itemCount; ++index) {
        const double radius = dotDiameter(index) / 2;
        painter.drawEllipse(dotCentre(index), radius, radius);
    }
}

void DotsIndicator::mouseReleaseEvent(QMouseEvent* event) {
    const int index = int(std::floor((event->position().x() - rowStart()) / slotWidth));
    if (index >= 0 && index < _itemCount)
        emit pageSelected(index);
}

double DotsIndicator::rowStart() const {
    return (width() - _itemCount * slotWidth) / 2;
}

} // namespace velmar
