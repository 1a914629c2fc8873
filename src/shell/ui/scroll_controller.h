#pragma once

#include <QEasingCurve>
#include <QScrollBar>

#include <chrono>

class QVariantAnimation;

namespace velmar {

// The scroll offset of a StyledScrollView and its range 0..E, with the moves a caller asks for:
// a jump, or an animation over a given time with an easing curve. It is the scroll area's own
// scroll bar, kept hidden; the styled scrollbar shows it.
class ScrollController : public QScrollBar {
    Q_OBJECT
public:
    explicit ScrollController(QWidget* parent = nullptr);

    double offset() const { return value(); }
    // E: how far the content scrolls; 0 when it fits.
    double maxScrollExtent() const { return maximum(); }

    // Moves to offset at once, clamped to 0..E; a running animation stops.
    void jumpTo(double offset);
    // Moves to offset (clamped to 0..E) over duration along curve; a running animation is
    // replaced. A range that shrinks meanwhile clamps the moves that are left.
    void animateTo(double offset, std::chrono::milliseconds duration,
                   const QEasingCurve& curve = QEasingCurve::OutCubic);
    bool isAnimating() const;
    QVariantAnimation* animation() const { return _animation; }

private:
    double clamped(double offset) const;

    QVariantAnimation* _animation;
};

} // namespace velmar
