/*
 * Scrolls an area by dragging its content with the left button, through an event filter on the
 * whole application. A press is only recorded, with the pointer's position and both scroll
 * offsets. Later moves are measured against it until startsDrag() agrees; then cancelPress() ends
 * the pressed widget's press and the scroll bars follow the pointer. The release clears this state
 * and is swallowed only after a drag.
 */
#include "shell/ui/my_custom_scroll_behavior.h"

#include "shell/ui/styled_scrollbar.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

#include <cstdlib>

namespace velmar {

namespace {

constexpr char behaviourProperty[] = "velmarDragScrolling";
constexpr char ownDragProperty[] = "velmarOwnDrags";

bool hasOwnDrag(const QWidget* widget) {
    return qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const StyledScrollbar*>(widget) ||
           widget->property(ownDragProperty).toBool();
}

} // namespace

MyCustomScrollBehavior* MyCustomScrollBehavior::apply(QAbstractScrollArea* area) {
    // A second call for the same area returns the behaviour it already has, so that one drag is
    // not handled twice.
    if (auto* existing =
            area->findChild<MyCustomScrollBehavior*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new MyCustomScrollBehavior(area);
}

MyCustomScrollBehavior::MyCustomScrollBehavior(QAbstractScrollArea* area)
    : QObject(area), _area(area) {
    // isOurs() of an enclosing area's behaviour finds this mark and leaves presses in here alone.
    area->setProperty(behaviourProperty, true);
    // Application-wide, because a press lands on the content's own widgets, which come and go.
    qApp->installEventFilter(this);
}

void MyCustomScrollBehavior::keepOwnDrags(QWidget* widget) {
    widget->setProperty(ownDragProperty, true);
}

bool MyCustomScrollBehavior::isOurs(QWidget* receiver) const {
    QWidget* viewport = _area->viewport();
    // Walks up from the receiver, and the first match decides. Running out of parents means the
    // widget lies outside the viewport.
    for (QWidget* widget = receiver; widget; widget = widget->parentWidget()) {
        if (widget == viewport)
            return true;
        if (hasOwnDrag(widget))
            return false;
        if (widget != _area && widget->property(behaviourProperty).toBool())
            return false; // a nearer area drags it
    }
    return false;
}

bool MyCustomScrollBehavior::startsDrag(QPoint delta) const {
    // The longer axis decides, a tie going to the vertical one: a move by (3, -12) asks the
    // vertical bar and counts as 12 pixels. If that bar has no range, no drag starts, even if the
    // other bar has one.
    const bool vertical = std::abs(delta.y()) >= std::abs(delta.x());
    const QScrollBar* bar = vertical ? _area->verticalScrollBar() : _area->horizontalScrollBar();
    const int distance = vertical ? std::abs(delta.y()) : std::abs(delta.x());
    return bar->maximum() > bar->minimum() && distance >= QApplication::startDragDistance();
}

void MyCustomScrollBehavior::cancelPress() {
    if (!_pressed)
        return;
    // A release far outside the widget: buttons and cards take it as a press that slid off.
    const QPointF away(-1e6, -1e6);
    QMouseEvent release(QEvent::MouseButtonRelease, away, _pressed->mapToGlobal(away),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // The release sent here passes through this very filter. Without the flag it would be taken
    // for the end of the drag: swallowed before the widget saw it, with _dragging and _pressed
    // cleared.
    _cancelling = true;
    QCoreApplication::sendEvent(_pressed, &release);
    _cancelling = false;
}

bool MyCustomScrollBehavior::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (_cancelling || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
                        type != QEvent::MouseButtonRelease))
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto* receiver = qobject_cast<QWidget*>(watched);
    // Both tests are needed: a move names no button() but lists the held ones in buttons(), while
    // the left button's release names it in button() and no longer lists it.
    if (!receiver ||
        (!mouse->buttons().testFlag(Qt::LeftButton) && mouse->button() != Qt::LeftButton))
        return false;

    const QPoint at = mouse->globalPosition().toPoint();
    switch (type) {
    case QEvent::MouseButtonPress:
        if (_pressed && receiver->isAncestorOf(_pressed))
            return false; // the same press, passed on to the parents of a widget that ignored it
        _dragging = false;
        _pressed = isOurs(receiver) ? receiver : nullptr;
        _pressAt = at;
        _startOffset =
            QPoint(_area->horizontalScrollBar()->value(), _area->verticalScrollBar()->value());
        return false;
    case QEvent::MouseMove: {
        if (!_pressed || !mouse->buttons().testFlag(Qt::LeftButton))
            return false;
        const QPoint delta = at - _pressAt;
        if (!_dragging) {
            if (!startsDrag(delta))
                return false;
            _dragging = true;
            cancelPress();
        }
        // Measured from the press, not from the last move: pressed at y 200 with offset 50, a
        // pointer at 170 gives 50 + 30 = 80. The bars clamp values beyond their range.
        _area->horizontalScrollBar()->setValue(_startOffset.x() - delta.x());
        _area->verticalScrollBar()->setValue(_startOffset.y() - delta.y());
        event->accept();
        return true;
    }
    default: { // the release
        const bool wasDragging = _dragging;
        _dragging = false;
        _pressed = nullptr;
        if (wasDragging)
            event->accept();
        return wasDragging; // a drag is no click
    }
    }
}

} // namespace velmar
