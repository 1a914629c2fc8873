#pragma once

#include "shell/ui/scroll_controller.h"
#include "shell/ui/shows_in_sight.h"

#include <QWidget>

class QScrollArea;

namespace velmar {

class StyledScrollbar;

// A vertically scrolling view of one child with the slim styled scrollbar along its right edge
// in place of the platform's scroll bar. Its controller holds the offset and moves it (jump or
// animation); the view makes its own unless the caller hands one in. Tab and Shift+Tab within the
// child bring the whole control the focus comes to into sight (scrollToShow), in this view and in
// the views around it.
class StyledScrollView : public QWidget, public ShowsInSight {
    Q_OBJECT
public:
    explicit StyledScrollView(QWidget* child, QWidget* parent = nullptr);
    // With a controller of the caller's (the scroll offset and range of the view), which the view
    // takes over and deletes with itself.
    StyledScrollView(QWidget* child, ScrollController* controller, QWidget* parent = nullptr);

    // Shows another child; the old one is deleted without a further signal of its widgets.
    void setChild(QWidget* child);
    // Shows a child built anew the same way in place of the old one, which is deleted: the view
    // keeps its scroll offset (as far as the new child reaches), and the keyboard focus of a
    // widget in the old child passes to the widget at the same place in the new one.
    void replaceChild(QWidget* child);
    QWidget* child() const;
    // Scrolls as little as it takes for `widget`, which the child holds, to lie whole in sight (its
    // top, when it is higher than the view).
    void scrollToShow(const QWidget* widget);
    void bringIntoSight(const QWidget* descendant) override { scrollToShow(descendant); }

    // The scroll offset and its range (0..E): the scroll area's own, hidden scroll bar.
    ScrollController* controller() const { return _controller; }
    StyledScrollbar* scrollbar() const { return _scrollbar; }
    // The scroll area inside, for behaviours such as mouse-drag scrolling
    // (MyCustomScrollBehavior::apply).
    QScrollArea* scrollArea() const { return _area; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QScrollArea* _area;
    ScrollController* _controller;
    StyledScrollbar* _scrollbar;
};

} // namespace velmar
