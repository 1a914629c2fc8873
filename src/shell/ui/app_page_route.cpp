/*
 * Brings a page up with an animation: push() fades it in over its host, growFrom() moves its
 * geometry from another widget's area to a target. The resize filter and the animations are
 * children of the page, so they end with it when it is closed and deleted.
 */
#include "shell/ui/app_page_route.h"

#include "shell/ui/keyboard_cover.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

namespace velmar {

namespace {

// Keeps a page the size of its host.
class CoverHost : public QObject {
public:
    // Owned by the page, so _page outlives the filter's use of it; Qt drops a destroyed filter
    // from the host by itself.
    CoverHost(QWidget* page, QWidget* host) : QObject(page), _page(page) {
        host->installEventFilter(this);
        _page->setGeometry(host->rect());
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            _page->setGeometry(static_cast<QWidget*>(watched)->rect());
        return false;
    }

private:
    QWidget* _page;
};

} // namespace

QPropertyAnimation* AppPageRoute::growFrom(const QWidget* origin, const QRect& area, QWidget* page,
                                           const QRect& target) {
    // Goes through screen coordinates because origin and page may have different parents: with
    // origin's corner at (300, 200) on screen, an area at (10, 20) starts at (310, 220), which a
    // child page then maps into its parent.
    const QPoint originOnScreen = origin->mapToGlobal(area.topLeft());
    const bool window = page->isWindow() || !page->parentWidget();
    const QRect start(window ? originOnScreen : page->parentWidget()->mapFromGlobal(originOnScreen),
                      area.size());
    page->setGeometry(start);
    auto* animation = new QPropertyAnimation(page, "geometry", page);
    animation->setDuration(int(transitionDuration.count()));
    animation->setStartValue(start);
    animation->setEndValue(target);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

QWidget* AppPageRoute::push(QWidget* host) const {
    QWidget* page = _builder ? _builder(host) : nullptr;
    if (!page)
        return nullptr;
    page->setParent(host);
    page->setAttribute(Qt::WA_DeleteOnClose);
    // A child widget paints no background of its own by default, and the host would show through.
    page->setAutoFillBackground(true);
    new CoverHost(page, host);
    // What the page covers takes no focus and no key while it is shown.
    (new KeyboardCover(page))->followVisibility();

    auto* fade = new QGraphicsOpacityEffect(page);
    // Transparent before show(), so that the full page does not flash up ahead of the fade.
    fade->setOpacity(0.0);
    page->setGraphicsEffect(fade);
    auto* animation = new QPropertyAnimation(fade, "opacity", page);
    animation->setDuration(int(transitionDuration.count()));
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // The effect renders the page off screen: drop it once the page is fully in.
    QObject::connect(animation, &QPropertyAnimation::finished, page,
                     [page] { page->setGraphicsEffect(nullptr); });
    page->show();
    page->raise();
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return page;
}

} // namespace velmar
