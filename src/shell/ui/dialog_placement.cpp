#include "shell/ui/dialog_placement.h"

#include <QMargins>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace velmar {

void centreOnParentWindow(QWidget* dialog) {
    QWidget* parent = dialog->parentWidget();
    if (!parent)
        return;
    const QWidget* window = parent->window();
    const QRect client = window->geometry();
    const QRect framed = window->frameGeometry();
    const QMargins frame(client.left() - framed.left(), client.top() - framed.top(),
                         framed.right() - client.right(), framed.bottom() - client.bottom());
    dialog->adjustSize(); // the size its content asks for, as Qt opens it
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
    // A position given by move() is the frame's.
    dialog->move(withFrame.topLeft());
}

} // namespace velmar
