#include "cards/ui/card_page_view.h"

#include "cards/card_texts.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QWheelEvent>

#include <cmath>

namespace velmar {

CardPageView::CardPageView(QWidget* parent)
    : QWidget(parent), _animation(new QPropertyAnimation(this, "position", this)) {
    connect(_animation, &QPropertyAnimation::finished, this, [this] {
        if (_animationRunning) {
            _animationRunning = false;
            emit animationEnded(_animationNumber);
        }
    });
}

void CardPageView::setPages(const QList<QWidget*>& pages) {
    endAnimation();
    qDeleteAll(_pages);
    _pages = pages;
    for (QWidget* page : std::as_const(_pages)) {
        page->setParent(this);
        page->installEventFilter(this);
        page->show();
    }
    _position = std::clamp(_position, 0.0, std::max(0.0, double(_pages.size() - 1)));
    _currentPage = int(std::lround(_position));
    placePages();
}

double CardPageView::viewportFraction() const {
    return card_texts::viewportFraction(width());
}

double CardPageView::pageWidth() const {
    return width() * viewportFraction();
}

void CardPageView::setPosition(double position) {
    _position = position;
    placePages();
    const int nearest = std::clamp(int(std::lround(position)), 0, std::max(0, pageCount() - 1));
    if (nearest != _currentPage) {
        _currentPage = nearest;
        emit pageChanged(nearest);
    }
}

int CardPageView::animateToPage(int page, int milliseconds, const QEasingCurve& curve) {
    endAnimation();
    _dragging = false;
    _pressed = false;
    _animation->setStartValue(_position);
    _animation->setEndValue(double(std::clamp(page, 0, std::max(0, pageCount() - 1))));
    _animation->setDuration(milliseconds);
    _animation->setEasingCurve(curve);
    _animationRunning = true;
    ++_animationNumber;
    const int number = _animationNumber;
    _animation->start();
    return number;
}

void CardPageView::endAnimation() {
    if (!_animationRunning)
        return;
    _animationRunning = false;
    _animation->stop();
    emit animationEnded(_animationNumber);
}

void CardPageView::placePages() {
    const double pw = pageWidth();
    const double left = (width() - pw) / 2 - _position * pw;
    for (int i = 0; i < _pages.size(); ++i) {
        const int x = int(std::lround(left + i * pw));
        const int next = int(std::lround(left + (i + 1) * pw));
        // Pages out of sight are hidden, so that only the visible ones repaint.
        const bool visible = next > 0 && x < width();
        _pages[i]->setGeometry(x, 0, next - x, height());
        _pages[i]->setVisible(visible);
    }
}

void CardPageView::resizeEvent(QResizeEvent*) {
    placePages();
}

bool CardPageView::eventFilter(QObject* watched, QEvent* event) {
    if (!_pages.contains(qobject_cast<QWidget*>(watched)))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            _pressed = true;
            _dragging = false;
            _dragHappened = false;
            _pressX = mouse->globalPosition().x();
            _pressPosition = _position;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!_pressed)
            break;
        const double dx = mouse->globalPosition().x() - _pressX;
        if (!_dragging && std::abs(dx) >= QApplication::startDragDistance()) {
            endAnimation();
            _dragging = true;
            _dragHappened = true;
        }
        if (_dragging && pageWidth() > 0) {
            const double last = std::max(0.0, double(pageCount() - 1));
            setPosition(std::clamp(_pressPosition - dx / pageWidth(), 0.0, last));
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        _pressed = false;
        if (_dragHappened) {
            _dragHappened = false;
            // A drag that did not pass the middle of a card settles back on it.
            if (_dragging && !_animationRunning)
                animateToPage(_currentPage, 500, QEasingCurve::OutCubic);
            _dragging = false;
            return true; // a drag is not a tap
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CardPageView::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    if (step == 0 || pageCount() == 0)
        return;
    const int target = std::clamp(_currentPage + (step < 0 ? 1 : -1), 0, pageCount() - 1);
    setPosition(target);
    event->accept();
}

} // namespace velmar
