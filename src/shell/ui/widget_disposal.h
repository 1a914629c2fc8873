#pragma once

#include <QWidget>

namespace velmar {

// Takes a widget off the screen and away from its parent at once and deletes it once control is
// back in the event loop. A widget that replaces its own children while it handles an event uses
// this rather than `delete`: a theme or style change walks a list of every widget of the
// application and sends each an event, so a child deleted in one of those events is still on the
// list, and the walk would reach freed memory.
inline void disposeWidget(QWidget* widget) {
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

} // namespace velmar
