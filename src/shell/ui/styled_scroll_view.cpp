#include "shell/ui/styled_scroll_view.h"

#include "shell/ui/scroll_controller.h"
#include "shell/ui/styled_scrollbar.h"

#include <QScrollArea>

namespace velmar {

StyledScrollView::StyledScrollView(QWidget* child, QWidget* parent)
    : StyledScrollView(child, nullptr, parent) {}

StyledScrollView::StyledScrollView(QWidget* child, ScrollController* controller, QWidget* parent)
    : QWidget(parent), _area(new QScrollArea(this)),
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
    delete _area->takeWidget();
    _area->setWidget(child);
}

QWidget* StyledScrollView::child() const {
    return _area->widget();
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
