#include "shell/ui/styled_scroll_view.h"

#include "shell/ui/styled_scrollbar.h"

#include <QScrollArea>
#include <QScrollBar>

namespace velmar {

StyledScrollView::StyledScrollView(QWidget* child, QWidget* parent)
    : StyledScrollView(child, nullptr, parent) {}

StyledScrollView::StyledScrollView(QWidget* child, QScrollBar* controller, QWidget* parent)
    : QWidget(parent), _area(new QScrollArea(this)) {
    if (controller)
        _area->setVerticalScrollBar(controller);
    _area->setFrameShape(QFrame::NoFrame);
    _area->setWidgetResizable(true);
    _area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _area->setWidget(child);
    _scrollbar = new StyledScrollbar(_area->verticalScrollBar(), this);
    _scrollbar->raise();
}

void StyledScrollView::setChild(QWidget* child) {
    delete _area->takeWidget();
    _area->setWidget(child);
}

QWidget* StyledScrollView::child() const {
    return _area->widget();
}

QScrollBar* StyledScrollView::controller() const {
    return _area->verticalScrollBar();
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
