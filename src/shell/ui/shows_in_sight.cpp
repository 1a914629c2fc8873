#include "shell/ui/shows_in_sight.h"

#include <QWidget>

namespace velmar {

void ShowsInSight::bringIntoSightInViews(const QWidget* widget) {
    if (!widget)
        return;
    // Up to the widget's window, not past it into another one.
    for (QWidget* at = widget->isWindow() ? nullptr : widget->parentWidget(); at;
         at = at->isWindow() ? nullptr : at->parentWidget())
        if (auto* view = dynamic_cast<ShowsInSight*>(at))
            view->bringIntoSight(widget);
}

} // namespace velmar
