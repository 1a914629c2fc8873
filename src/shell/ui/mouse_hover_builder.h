#pragma once

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace velmar {

// Builds its content anew whenever the mouse pointer enters or leaves it. The builder gets this
// widget as the parent of the content and whether the pointer is over it (false at first). The
// cursor stays the arrow.
class MouseHoverBuilder : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(QWidget* context, bool hovered)>;

    explicit MouseHoverBuilder(Builder builder, QWidget* parent = nullptr);

    bool isHovered() const { return _hovered; }
    QWidget* content() const { return _content; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);
    void rebuild();

    Builder _builder;
    QVBoxLayout* _layout;
    QWidget* _content = nullptr;
    bool _hovered = false;
};

} // namespace velmar
