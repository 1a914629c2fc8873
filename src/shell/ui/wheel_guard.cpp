#include "shell/ui/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>

namespace velmar {

namespace {

constexpr auto WHEEL_LEFT_TO_VIEW = "velmarWheelLeftToView";

enum class Surroundings { NoScrollingView, ScrollingView, ViewKeepingTheWheel };

// Whether widget sits in the scrolled content of a scroll area, and whether one of those areas
// keeps the wheel from its controls.
Surroundings surroundings(const QWidget* widget) {
    Surroundings found = Surroundings::NoScrollingView;
    for (const QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget()))
            if (w == area->viewport()) {
                if (area->property(WHEEL_LEFT_TO_VIEW).toBool())
                    return Surroundings::ViewKeepingTheWheel;
                found = Surroundings::ScrollingView;
            }
    return found;
}

} // namespace

bool WheelGuard::guards(const QWidget* widget) {
    if (qobject_cast<const QScrollBar*>(widget))
        return false; // a scroll bar's wheel is the scrolling itself
    return qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QComboBox*>(widget);
}

void WheelGuard::leaveWheelToView(QAbstractScrollArea* view) {
    view->setProperty(WHEEL_LEFT_TO_VIEW, true);
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Polish && event->type() != QEvent::Wheel)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !guards(widget))
        return false;
    if (event->type() == QEvent::Polish) {
        // The application hands the focus to a wheel-focus widget under the pointer before any
        // filter sees the wheel: without the wheel in its policy, a click or Tab gives it.
        if (widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    const Surroundings around = surroundings(widget);
    if (around == Surroundings::NoScrollingView ||
        (around == Surroundings::ScrollingView && widget->hasFocus()))
        return false;
    // Unhandled here, the wheel travels on to the parents and reaches the scrolling view.
    event->ignore();
    return true;
}

} // namespace velmar
