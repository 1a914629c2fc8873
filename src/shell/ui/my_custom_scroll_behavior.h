#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QAbstractScrollArea;
class QMouseEvent;

namespace velmar {

// Lets the content of a scroll area be dragged with the mouse as with a finger (touch input
// reaches it as mouse drags too). A press anywhere in the content starts nothing; once the
// pointer has moved by the platform's drag distance along an axis that the area can scroll, the
// content follows the pointer and the pressed widget's press is cancelled, so that the drag is
// no click. Text fields, sliders and scroll bars keep their own drags, and an area inside another
// one that has this behaviour scrolls first.
class MyCustomScrollBehavior : public QObject {
    Q_OBJECT
public:
    // Gives area the behaviour for its lifetime; the behaviour is a child of area.
    static MyCustomScrollBehavior* apply(QAbstractScrollArea* area);
    // Leaves the drags inside `widget` to it, as those of a text field (a grid that selects or
    // moves by dragging).
    static void keepOwnDrags(QWidget* widget);

    bool isDragging() const { return _dragging; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MyCustomScrollBehavior(QAbstractScrollArea* area);

    // Whether events to receiver are this area's to drag: inside its viewport, not a control
    // with a drag of its own, not inside a nearer area with this behaviour.
    bool isOurs(QWidget* receiver) const;
    bool startsDrag(QPoint delta) const;
    void cancelPress();

    QAbstractScrollArea* _area;
    QPointer<QWidget> _pressed;
    QPoint _pressAt;
    QPoint _startOffset;
    bool _dragging = false;
    bool _cancelling = false; // our own release to the pressed widget passes untouched
};

} // namespace velmar
