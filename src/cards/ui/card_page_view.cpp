#include "cards/ui/card_page_view.h"

#include "cards/card_texts.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QWheelEvent>

#include <cmath>
#include <utility>

namespace velmar {

namespace {

// The widgets of `tree`, itself included, that the focus may come to, in the order of their
// window's focus chain.
QList<QWidget*> focusStops(QWidget* tree) {
    QList<QWidget*> stops;
    if (tree->focusPolicy() != Qt::NoFocus)
        stops.append(tree);
    for (QWidget* at = tree->nextInFocusChain(); at != tree; at = at->nextInFocusChain())
        if (tree->isAncestorOf(at) && at->focusPolicy() != Qt::NoFocus)
            stops.append(at);
    return stops;
}

// The nearest widget before `widget` in its window's focus chain that the focus may come to,
// outside `widget`; null when there is none.
QWidget* focusStopBefore(QWidget* widget) {
    for (QWidget* at = widget->previousInFocusChain(); at != widget && !at->isWindow();
         at = at->previousInFocusChain())
        if (!widget->isAncestorOf(at) && at->focusPolicy() != Qt::NoFocus)
            return at;
    return nullptr;
}

} // namespace

CardPageView::CardPageView(QWidget* parent)
    : QWidget(parent), _animation(new QPropertyAnimation(this, "position", this)) {
    connect(_animation, &QPropertyAnimation::finished, this, [this] {
        if (_animationRunning) {
            _animationRunning = false;
            emit animationEnded(_animationNumber);
        }
    });
}

void CardPageView::setPages(int count, PageFactory factory) {
    endAnimation();
    for (int index : _pages.keys())
        releasePage(index);
    for (QWidget* page : std::exchange(_spare, {}))
        page->deleteLater();
    _pageCount = std::max(0, count);
    _factory = std::move(factory);
    _position = std::clamp(_position, 0.0, std::max(0.0, double(_pageCount - 1)));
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
    const auto xOf = [&](int page) { return int(std::lround(left + page * pw)); };
    // The pages that reach into [0, width()).
    int first = 0;
    int last = -1;
    if (pw > 0 && _pageCount > 0) {
        first = std::clamp(int(std::floor(-left / pw)), 0, _pageCount - 1);
        last = std::clamp(int(std::ceil((width() - left) / pw)), 0, _pageCount - 1);
        while (first <= last && xOf(first + 1) <= 0)
            ++first;
        while (last >= first && xOf(last) >= width())
            --last;
    }
    // The first and the last page keep their widgets out of sight too: the Tab order holds the
    // row's two ends, so that Tab coming to the row comes to its first page and Shift+Tab to its
    // last, each of which brings its page into sight and its neighbour with it.
    const auto kept = [&](int index) {
        return (index >= first && index <= last) || index == 0 || index == _pageCount - 1;
    };
    QWidget* focus = QApplication::focusWidget();
    for (int index : _pages.keys()) {
        if (kept(index))
            continue;
        QWidget* page = _pages.value(index);
        if (_recycler && page != _pressedPage && page != focus && !page->isAncestorOf(focus))
            _spare.append(_pages.take(index));
        else
            releasePage(index);
    }
    const auto place = [&](int index) {
        QWidget*& page = _pages[index];
        if (!page) {
            if (!_spare.isEmpty()) {
                page = _spare.takeLast();
                _recycler(page, index);
            } else {
                page = _factory(index);
                page->setParent(this);
                page->installEventFilter(this);
            }
            placeInFocusChain(index);
        }
        page->setGeometry(xOf(index), 0, xOf(index + 1) - xOf(index), height());
        page->show();
    };
    if (_pageCount > 0)
        place(0);
    for (int index = std::max(first, 1); index <= last; ++index)
        place(index);
    if (_pageCount > 1 && last < _pageCount - 1)
        place(_pageCount - 1);
    // Near the row's ends fewer pages are in sight: a few widgets wait for the next page hidden.
    while (_spare.size() > MAX_SPARE_PAGES)
        _spare.takeFirst()->deleteLater();
    for (QWidget* page : std::as_const(_spare))
        page->hide();
}

void CardPageView::placeInFocusChain(int index) {
    const QList<QWidget*> stops = focusStops(_pages.value(index));
    if (stops.isEmpty())
        return;
    QWidget* after = nullptr;
    for (auto page = _pages.constFind(index); !after && page != _pages.constBegin();) {
        --page;
        if (const QList<QWidget*> before = focusStops(page.value()); !before.isEmpty())
            after = before.last();
    }
    if (!after)
        after = focusStopBefore(this);
    if (!after)
        return;
    for (QWidget* stop : stops) {
        QWidget::setTabOrder(after, stop);
        after = stop;
    }
}

void CardPageView::bringIntoSight(const QWidget* descendant) {
    for (auto page = _pages.constBegin(); page != _pages.constEnd(); ++page) {
        if (!page.value() || !page.value()->isAncestorOf(descendant))
            continue;
        if (!rect().contains(page.value()->geometry())) {
            endAnimation();
            setPosition(page.key());
        }
        return;
    }
}

void CardPageView::releasePage(int index) {
    QWidget* page = _pages.take(index);
    page->hide();
    // The page taking the pointer stays until the release; it may be in the middle of an event.
    if (page != _pressedPage)
        page->deleteLater();
}

QList<QWidget*> CardPageView::pagesInSight() const {
    QList<QWidget*> shown;
    for (QWidget* page : _pages)
        if (page->geometry().intersects(rect()))
            shown.append(page);
    return shown;
}

bool CardPageView::isInSight(QWidget* page) const {
    return _pages.key(page, -1) >= 0;
}

void CardPageView::resizeEvent(QResizeEvent*) {
    placePages();
}

bool CardPageView::eventFilter(QObject* watched, QEvent* event) {
    auto* page = qobject_cast<QWidget*>(watched);
    if (!page || page->parent() != this)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            _pressed = true;
            if (_pressedPage && !isInSight(_pressedPage))
                _pressedPage->deleteLater(); // its release never came
            _pressedPage = page;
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
        _pressedPage = nullptr;
        if (!isInSight(page))
            page->deleteLater(); // it went out of sight during the press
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
