#pragma once

#include <QAccessible>

class QWidget;

namespace velmar {

// What a screen reader makes of a widget that Qt knows no kind of (a settings row, a message card,
// a signal icon, a chart): the role it announces and the actions it may run. Each action reaches
// the widget as the keyboard would run it (press: the Space key; show menu: the context menu key,
// a long press's counterpart), so that the widget answers both alike and a disabled or covered
// widget takes neither. A widget that is a button keeps its text as its name while it has no
// accessible name. An interface Qt made for the widget before is dropped, so that screen readers
// are told the role from then on.
namespace AccessibleControl {

enum class Actions { None, Press, PressAndMenu };

void describe(QWidget* widget, QAccessible::Role role, Actions actions = Actions::None);

} // namespace AccessibleControl

} // namespace velmar
