#include "shell/ui/dialog_placement.h"

#include "shell/ui/window_frame.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace velmar {

namespace {

// Set on a dialog this placement moved, to tell its own placement from its caller's.
constexpr auto PLACED_PROPERTY = "velmarDialogPlaced";

bool onScreen(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle && handle->isVisible();
}

// The window the dialog is centred over: its parent's, while that is on the screen.
const QWidget* referenceWindow(const QWidget* dialog) {
    const QWidget* parent = dialog->parentWidget();
    if (!parent)
        return nullptr;
    if (const QWidget* window = parent->window(); onScreen(window))
        return window;
    if (const QWidget* active = QApplication::activeWindow(); active && active != dialog)
        return active;
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window != dialog && window->windowType() == Qt::Window && onScreen(window))
            return window;
    return nullptr;
}

// Centres the dialog's own area, at its size now, on `window`'s, with the frame inside the
// screen's available area.
void centreOver(QWidget* dialog, const QWidget* window) {
    const QRect client = window->geometry();
    const QMargins frame = windowFrame(*window);
    QRect area(QPoint(), dialog->size());
    area.moveCenter(client.center());
    QRect withFrame = area.marginsAdded(frame);
    if (const QScreen* screen = window->screen()) {
        const QRect available = screen->availableGeometry();
        withFrame.moveLeft(
            std::clamp(withFrame.left(), available.left(),
                       std::max(available.left(), available.right() - withFrame.width() + 1)));
        withFrame.moveTop(
            std::clamp(withFrame.top(), available.top(),
                       std::max(available.top(), available.bottom() - withFrame.height() + 1)));
    }
    if (dialog->testAttribute(Qt::WA_WState_Created)) {
        // Once the native window exists, move() takes the frame as it is now (none before the
        // window manager has framed it).
        dialog->move(withFrame.marginsRemoved(frame).topLeft() + dialog->pos() -
                     dialog->geometry().topLeft());
        return;
    }
    // Before that, a position given by move() is the frame's.
    dialog->move(withFrame.topLeft());
}

} // namespace

void centreOnParentWindow(QWidget* dialog) {
    const QWidget* window = referenceWindow(dialog);
    if (!window)
        return;
    dialog->adjustSize(); // the size its content asks for, as Qt opens it
    centreOver(dialog, window);
}

bool DialogPlacement::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Resize) && watched->isWidgetType()) {
        auto* dialog = static_cast<QWidget*>(watched);
        // Before it is on the screen, and not where its caller put it.
        if (dialog->isWindow() && dialog->windowType() == Qt::Dialog &&
            dialog->testAttribute(Qt::WA_WState_Visible) && !onScreen(dialog) &&
            (!dialog->testAttribute(Qt::WA_Moved) || dialog->property(PLACED_PROPERTY).toBool())) {
            if (const QWidget* window = referenceWindow(dialog)) {
                centreOver(dialog, window);
                dialog->setProperty(PLACED_PROPERTY, true);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmar
