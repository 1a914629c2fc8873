#pragma once

#include "shell/scrollbar_metrics.h"

#include <QPointer>
#include <QScrollBar>
#include <QWidget>

namespace velmar {

// The slim vertical scrollbar of StyledScrollView: an invisible track 8 pixels wide with a thumb
// in the theme's greyWeak. It shows and moves the offset held by controller (the scroll area's
// own, hidden scroll bar). Dragging moves the content by the drag times (E + V) / V; a tap moves
// it by the distance from the last pointer position, in the same proportion.
class StyledScrollbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barWidth = 8;
    static constexpr double thumbRadius = 10;

    explicit StyledScrollbar(QScrollBar* controller, QWidget* parent = nullptr);

    ScrollbarMetrics metrics() const;
    QRectF thumbRect() const;
    // The thumb's colour: greyWeak of the stored theme's set (20 % opaque in the dark set), at
    // 85 % of that unless the pointer is over the thumb.
    QColor thumbColour() const;
    double lastPointerY() const { return _lastPointerY; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);

    QPointer<QScrollBar> _controller;
    double _lastPointerY = 0;
    double _pressY = 0;
    double _dragOffset = 0;
    bool _dragging = false;
    bool _hovered = false;
};

} // namespace velmar
