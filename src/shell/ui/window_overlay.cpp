#include "shell/ui/window_overlay.h"

#include <QChildEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace velmar::window_overlay {

namespace {

constexpr auto OVERLAY_PROPERTY = "velmarOverlay";

bool isOverlay(const QObject* object) {
    return object->property(OVERLAY_PROPERTY).toBool();
}

} // namespace

void mark(QWidget* overlay) {
    overlay->setProperty(OVERLAY_PROPERTY, true);
}

void keepUnderOverlays(const QWidget* overlay, const QObject* watched, const QEvent* event) {
    QWidget* window = overlay->parentWidget();
    if (watched != window || event->type() != QEvent::ChildAdded)
        return;
    // A widget reports itself to its parent while it is still being constructed: it is looked at
    // once it is in place. Every overlay of the window asks for the same move, which is made once.
    QPointer<QObject> added = static_cast<const QChildEvent*>(event)->child();
    QMetaObject::invokeMethod(
        window,
        [window, added] {
            if (!added || !added->isWidgetType() || isOverlay(added))
                return;
            const QObjectList children = window->children();
            const auto lowest =
                std::find_if(children.begin(), children.end(), [](const QObject* child) {
                    return child->isWidgetType() && isOverlay(child);
                });
            if (lowest != children.end() && children.indexOf(added) > lowest - children.begin())
                static_cast<QWidget*>(added.data())->stackUnder(static_cast<QWidget*>(*lowest));
        },
        Qt::QueuedConnection);
}

} // namespace velmar::window_overlay
