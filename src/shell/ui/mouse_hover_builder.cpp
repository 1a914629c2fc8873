/*
 * Keeps a widget's content in step with the pointer: the enter and leave handlers feed
 * setHovered(), which calls rebuild() only when the state flips; the constructor builds the first
 * content.
 */
#include "shell/ui/mouse_hover_builder.h"

#include <QVBoxLayout>

namespace velmar {

MouseHoverBuilder::MouseHoverBuilder(Builder builder, QWidget* parent)
    : QWidget(parent), _builder(std::move(builder)), _layout(new QVBoxLayout(this)) {
    _layout->setContentsMargins(0, 0, 0, 0);
    setCursor(Qt::ArrowCursor);
    rebuild();
}

void MouseHoverBuilder::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovered(true);
}

void MouseHoverBuilder::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovered(false);
}

void MouseHoverBuilder::setHovered(bool hovered) {
    if (hovered == _hovered)
        return;
    _hovered = hovered;
    rebuild();
}

void MouseHoverBuilder::rebuild() {
    // Deleting the old content also takes it out of the layout.
    delete _content;
    _content = _builder ? _builder(this, _hovered) : nullptr;
    if (_content)
        _layout->addWidget(_content);
}

} // namespace velmar
