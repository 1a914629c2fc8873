#pragma once

#include <QApplication>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWidget>

namespace velmar::test {

// One notch of the wheel turned towards the user over the middle of control, delivered as the
// window system delivers it: to the widget under the pointer, travelling on to its parents. False
// when another widget lies over control's middle (scrolled away, or covered).
inline bool turnWheelOver(QWidget* control) {
    QWidget* window = control->window();
    const QPoint inWindow = control->mapTo(window, control->rect().center());
    QWidget* target = window->childAt(inWindow);
    if (!target || (target != control && !control->isAncestorOf(target)))
        return false;
    const QPoint at = target->mapFrom(window, inWindow);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(target, &wheel);
    return true;
}

} // namespace velmar::test
