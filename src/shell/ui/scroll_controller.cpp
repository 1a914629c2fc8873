/*
 * Moves a vertical scroll bar at once or step by step. Both ways stop a running animation first,
 * so that no later step of it overrides the new move, and both round to whole scroll bar values.
 */
#include "shell/ui/scroll_controller.h"

#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace velmar {

ScrollController::ScrollController(QWidget* parent)
    : QScrollBar(Qt::Vertical, parent), _animation(new QVariantAnimation(this)) {
    // Clamped at each step, as the range can change after the end value was set.
    connect(_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& step) { setValue(int(std::lround(clamped(step.toDouble())))); });
}

void ScrollController::jumpTo(double offset) {
    _animation->stop();
    setValue(int(std::lround(clamped(offset))));
}

void ScrollController::animateTo(double offset, std::chrono::milliseconds duration,
                                 const QEasingCurve& curve) {
    _animation->stop();
    _animation->setStartValue(double(value()));
    _animation->setEndValue(clamped(offset));
    // Qt refuses a negative duration and would keep the previous one.
    _animation->setDuration(int(std::max<qint64>(duration.count(), 0)));
    _animation->setEasingCurve(curve);
    _animation->start();
}

bool ScrollController::isAnimating() const {
    return _animation->state() == QAbstractAnimation::Running;
}

double ScrollController::clamped(double offset) const {
    return std::clamp(offset, double(minimum()), double(maximum()));
}

} // namespace velmar
