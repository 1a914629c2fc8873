#include "shell/ui/styled_scroll_view.h"

#include "shell/ui/scroll_controller.h"
#include "shell/ui/styled_scrollbar.h"

#include <QApplication>
#include <QScrollArea>

namespace velmar {

namespace {

// One step down a widget tree: to the child of this class and name that comes at this position
// among its parent's children of the same class and name.
struct WidgetStep {
    QByteArray className;
    QString name;
    qsizetype position = 0;
};

QList<QWidget*> likeChildren(const QWidget* parent, const QByteArray& className,
                             const QString& name) {
    QList<QWidget*> like;
    for (QObject* object : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(object);
        if (widget && !widget->isWindow() && widget->metaObject()->className() == className &&
            widget->objectName() == name)
            like.append(widget);
    }
    return like;
}

// The steps from root down to widget, which lies below root.
QList<WidgetStep> placeBelow(QWidget* widget, const QWidget* root) {
    QList<WidgetStep> steps;
    for (QWidget* at = widget; at != root; at = at->parentWidget()) {
        const QByteArray className = at->metaObject()->className();
        steps.prepend({className, at->objectName(),
                       likeChildren(at->parentWidget(), className, at->objectName()).indexOf(at)});
    }
    return steps;
}

// The widget the steps lead to from root; null when the tree has no such place.
QWidget* widgetAt(QWidget* root, const QList<WidgetStep>& steps) {
    QWidget* at = root;
    for (const WidgetStep& step : steps) {
        const QList<QWidget*> like = likeChildren(at, step.className, step.name);
        if (step.position >= like.size())
            return nullptr;
        at = like[step.position];
    }
    return at;
}

// On its way out a child's controls signal nothing more: a field losing the focus as it goes
// would otherwise report an edit the user never finished.
void silence(QWidget* tree) {
    tree->blockSignals(true);
    for (QObject* part : tree->findChildren<QObject*>())
        part->blockSignals(true);
}

// Tab within the view brings the whole control the focus comes to into sight, as a Tab from
// outside does, rather than what Qt's scroll area brings: a text cursor's place (the top left
// corner of a chart), 50 px in from the view's edge, and the middle of a control higher than the
// view.
class WholeControlScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    bool focusNextPrevChild(bool next) override {
        if (!QAbstractScrollArea::focusNextPrevChild(next))
            return false;
        ShowsInSight::bringIntoSightInViews(QApplication::focusWidget());
        return true;
    }
};

} // namespace

StyledScrollView::StyledScrollView(QWidget* child, QWidget* parent)
    : StyledScrollView(child, nullptr, parent) {}

StyledScrollView::StyledScrollView(QWidget* child, ScrollController* controller, QWidget* parent)
    : QWidget(parent), _area(new WholeControlScrollArea(this)),
      _controller(controller ? controller : new ScrollController) {
    _area->setVerticalScrollBar(_controller);
    _area->setFrameShape(QFrame::NoFrame);
    _area->setWidgetResizable(true);
    _area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _area->setWidget(child);
    _scrollbar = new StyledScrollbar(_controller, this);
    _scrollbar->raise();
}

void StyledScrollView::setChild(QWidget* child) {
    if (QWidget* old = _area->widget()) {
        silence(old);
        delete _area->takeWidget();
    }
    _area->setWidget(child);
}

void StyledScrollView::replaceChild(QWidget* child) {
    const double offset = _controller->offset();
    QWidget* old = _area->widget();
    QWidget* focused = window()->focusWidget();
    QList<WidgetStep> focusPlace;
    if (old && focused && old->isAncestorOf(focused)) {
        focusPlace = placeBelow(focused, old);
        // The focus goes with the old child, where Qt would hand it on to the next control.
        silence(old);
        focused->clearFocus();
    }
    setChild(child);
    _controller->jumpTo(offset);
    if (QWidget* counterpart = focusPlace.isEmpty() ? nullptr : widgetAt(child, focusPlace))
        counterpart->setFocus(Qt::OtherFocusReason);
}

QWidget* StyledScrollView::child() const {
    return _area->widget();
}

void StyledScrollView::scrollToShow(const QWidget* widget) {
    QWidget* content = _area->widget();
    if (!content || !content->isAncestorOf(widget))
        return;
    const int top = widget->mapTo(content, QPoint()).y();
    const int bottom = top + widget->height();
    const int viewHeight = _area->viewport()->height();
    const double offset = _controller->offset();
    if (top < offset || widget->height() > viewHeight)
        _controller->jumpTo(top);
    else if (bottom > offset + viewHeight)
        _controller->jumpTo(bottom - viewHeight);
}

QSize StyledScrollView::sizeHint() const {
    return _area->sizeHint();
}

void StyledScrollView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _area->setGeometry(rect());
    _scrollbar->setGeometry(width() - StyledScrollbar::barWidth, 0, StyledScrollbar::barWidth,
                            height());
}

} // namespace velmar
