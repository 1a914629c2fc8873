#pragma once

#include "grid/korvo_grid_configuration.h"
#include "grid/korvo_scrollbar_geometry.h"
#include "shell/timer_source.h"

#include <QColor>
#include <QObject>
#include <QVariantAnimation>

#include <vector>

class QPainter;

namespace velmar {

// The body's fading scrollbar: one thumb at a time, of the axis last scrolled or hovered. It
// shows on a scroll, on hovering the band along the right or bottom edge, or on a thumb press,
// and fades out (250 ms) 1.2 s after the activity ends; a thumb held for 100 ms can be dragged,
// and moving it by k track pixels scrolls by k × scrollable extent ÷ (track − thumb); released at
// speed, the content flings on. A press on the visible track belongs to the scrollbar.
// Positions are in the body rows' coordinates. User-interface thread only.
class KorvoGridScrollbar : public QObject {
    Q_OBJECT
public:
    static constexpr int FADE_OUT_DELAY_MS = 1200;
    static constexpr int FADE_MS = 250;
    static constexpr int PRESS_MS = 100;

    // thumbColor: black at alpha 0x59 on a light grid, white at alpha 0x80 on a dark one; timers
    // time the fade-out delay and the hold.
    KorvoGridScrollbar(KorvoGridScrollbarConfig config, QColor thumbColor,
                       TimerSource& timers = TimerSource::system(), QObject* parent = nullptr);

    // A new configuration of the grid: sizes and colour from now on.
    void setConfig(KorvoGridScrollbarConfig config, QColor thumbColor) {
        _config = config;
        _thumbColor = thumbColor;
    }
    void setMetrics(KorvoScrollMetrics vertical, KorvoScrollMetrics horizontal, QSizeF size);
    KorvoScrollAxis shownAxis() const { return _shownAxis; }
    double opacity() const { return _fade.currentValue().toDouble(); }
    bool isDragging() const { return _dragging; }
    // The thumb's thickness: it takes the dragging thickness and radius over PRESS_MS once a
    // drag starts, and gives them back likewise on the release.
    double thickness() const;
    QRectF thumbRect() const;

    // The content of axis was scrolled.
    void scrolled(KorvoScrollAxis axis);
    void hover(QPointF position);
    void leave();
    // Whether the visible track lies under position: the rows beneath do not get the press.
    bool onTrack(QPointF position) const;
    // A press on the thumb arms a drag, which starts after the hold; returns whether it was on it.
    bool press(QPointF position);
    // Pointer moves and the release, with their event times in milliseconds.
    void move(QPointF position, qint64 timeMs);
    void release(QPointF position, qint64 timeMs);

    void paint(QPainter& painter, QPointF origin) const;

signals:
    void repaintNeeded();
    // The thumb was dragged: the axis' offset should move by delta.
    void scrollRequested(velmar::KorvoScrollAxis axis, double delta);
    // The thumb was released at speed: the axis' content should fling on at velocity (pixels of
    // content a second).
    void flingRequested(velmar::KorvoScrollAxis axis, double velocity);

private:
    const KorvoScrollMetrics& metrics(KorvoScrollAxis axis) const;
    void show();
    void startFadeOut();
    void cancelFadeOut() { ++_fadeOutSerial; }
    double pressLook() const { return _pressLook.currentValue().toDouble(); }
    void runPressLook(QAbstractAnimation::Direction direction);
    // Thumb velocity (track pixels a second) over the last moves before timeMs.
    double releaseVelocity(double position, qint64 timeMs) const;

    KorvoGridScrollbarConfig _config;
    QColor _thumbColor;
    KorvoScrollMetrics _vertical;
    KorvoScrollMetrics _horizontal;
    QSizeF _size;
    KorvoScrollAxis _shownAxis = KorvoScrollAxis::none;
    KorvoScrollAxis _hoveredAxis = KorvoScrollAxis::none;
    TimerSource& _timers;
    QVariantAnimation _fade;
    // Each start of the fade-out delay or of a hold counts up; a wait that ends under an older
    // count was cancelled.
    int _fadeOutSerial = 0;
    int _pressSerial = 0;
    QVariantAnimation _pressLook; // 0 normal to 1 dragging
    bool _dragging = false;
    double _dragAxisOffset = 0;
    struct Sample {
        qint64 timeMs;
        double position;
    };
    std::vector<Sample> _samples; // the drag's recent moves along the axis
};

} // namespace velmar
