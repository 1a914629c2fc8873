/*
 * Reacts to the show event of a window or dialog and fills in an empty title before the widget
 * itself handles the event.
 */
#include "shell/ui/window_title_fallback.h"

#include <QEvent>
#include <QWidget>

namespace velmar {

bool WindowTitleFallback::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const Qt::WindowType type = widget->windowType();
        // Menus, tooltips and other popups have no title bar.
        if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog) &&
            widget->windowTitle().isEmpty())
            widget->setWindowTitle(QLatin1String(PRODUCT_NAME));
    }
    // The base class returns false, so the event still reaches the widget.
    return QObject::eventFilter(watched, event);
}

} // namespace velmar
