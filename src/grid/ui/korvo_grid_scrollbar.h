#pragma once

#include "grid/korvo_grid_configuration.h"
#include "grid/korvo_scrollbar_geometry.h"

#include <QColor>
#include <QObject>
#include <QTimer>
#include <QVariantAnimation>

class QPainter;

namespace velmar {

// The body's fading scrollbar: one thumb at a time, of the axis last scrolled or hovered. It
// shows on a scroll, on hovering the band along the right or bottom edge, or on a thumb press,
// and fades out (250 ms) 1.2 s after the activity ends; a thumb held for 100 ms can be dragged,
// and moving it by k track pixels scrolls by k × scrollable extent ÷ (track − thumb).
// Positions are in the body rows' coordinates. User-interface thread only.
class KorvoGridScrollbar : public QObject {
    Q_OBJECT
public:
    static constexpr int FADE_OUT_DELAY_MS = 1200;
    static constexpr int FADE_MS = 250;
    static constexpr int PRESS_MS = 100;

    // thumbColor: black at alpha 0x59 on a light grid, white at alpha 0x80 on a dark one.
    KorvoGridScrollbar(KorvoGridScrollbarConfig config, QColor thumbColor,
                       QObject* parent = nullptr);

    void setMetrics(KorvoScrollMetrics vertical, KorvoScrollMetrics horizontal, QSizeF size);
    KorvoScrollAxis shownAxis() const { return _shownAxis; }
    double opacity() const { return _fade.currentValue().toDouble(); }
    bool isDragging() const { return _dragging; }
    QRectF thumbRect() const;

    // The content of axis was scrolled.
    void scrolled(KorvoScrollAxis axis);
    void hover(QPointF position);
    void leave();
    // A press on the thumb arms a drag, which starts after the hold; returns whether it was on it.
    bool press(QPointF position);
    void move(QPointF position);
    void release();

    void paint(QPainter& painter, QPointF origin) const;

signals:
    void repaintNeeded();
    // The thumb was dragged: the axis' offset should move by delta.
    void scrollRequested(velmar::KorvoScrollAxis axis, double delta);

private:
    const KorvoScrollMetrics& metrics(KorvoScrollAxis axis) const;
    void show();
    void startFadeOut();

    KorvoGridScrollbarConfig _config;
    QColor _thumbColor;
    KorvoScrollMetrics _vertical;
    KorvoScrollMetrics _horizontal;
    QSizeF _size;
    KorvoScrollAxis _shownAxis = KorvoScrollAxis::none;
    KorvoScrollAxis _hoveredAxis = KorvoScrollAxis::none;
    QVariantAnimation _fade;
    QTimer _fadeTimer;
    QTimer _pressTimer;
    bool _dragging = false;
    double _dragAxisOffset = 0;
};

} // namespace velmar
