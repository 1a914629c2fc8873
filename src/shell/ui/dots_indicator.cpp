/*
 * Draws a row of page dots and turns clicks and keys into requests for a page. A request is only a
 * signal: the shown page changes when setPage is called, which also updates the accessible name
 * and repaints. Painting and hit testing share rowStart and slotWidth, so a click lands on the dot
 * drawn there.
 */
#include "shell/ui/dots_indicator.h"

#include "shell/dots_indicator_metrics.h"
#include "shell/ui/accessible_control.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace velmar {

using DotsIndicatorMetrics::slotWidth;

DotsIndicator::DotsIndicator(int itemCount, QWidget* parent)
    : QWidget(parent), _itemCount(itemCount) {
    setFocusPolicy(Qt::TabFocus);
    setAccessibleDescription(QStringLiteral("the arrow keys show the page before or after"));
    AccessibleControl::describe(this, QAccessible::PageTabList);
    nameShownPage();
}

void DotsIndicator::setPageWord(const QString& word) {
    _pageWord = word;
    nameShownPage();
}

int DotsIndicator::shownPage() const {
    // A view halfway through a move counts as the nearer page, 1.4 as 1 and 1.5 as 2. The inner
    // max keeps the clamp's bounds in order when there are no items.
    return std::clamp(int(std::lround(_page)), 0, std::max(0, _itemCount - 1));
}

void DotsIndicator::nameShownPage() {
    const QString name =
        QStringLiteral("%1 %2 of %3").arg(_pageWord).arg(shownPage() + 1).arg(_itemCount);
    // setPage may come many times during one move, while the rounded page stays the same.
    if (name != accessibleName())
        setAccessibleName(name);
}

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
    nameShownPage();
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
    // floor, not a plain cast: a click just left of the row gives -0.3, which must become -1 and
    // be refused, where a cast would make it dot 0.
    const int index = int(std::floor((event->position().x() - rowStart()) / slotWidth));
    if (index >= 0 && index < _itemCount)
        emit pageSelected(index);
}

void DotsIndicator::keyPressEvent(QKeyEvent* event) {
    const int last = _itemCount - 1;
    int page = -1;
    // A key held with a modifier takes the default branch and is left to the base class.
    switch (event->modifiers() == Qt::NoModifier ? event->key() : Qt::Key_unknown) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        page = shownPage() - 1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        page = shownPage() + 1;
        break;
    case Qt::Key_Home:
        page = 0;
        break;
    case Qt::Key_End:
        page = last;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // At either end the key is used up without a signal: Left on page 0 gives -1.
    if (page >= 0 && page <= last && page != shownPage())
        emit pageSelected(page);
}

double DotsIndicator::rowStart() const {
    return (width() - _itemCount * slotWidth) / 2;
}

} // namespace velmar
