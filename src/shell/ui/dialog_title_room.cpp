#include "shell/ui/dialog_title_room.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace velmar {

namespace {

bool hasTitleBar(const QWidget* widget) {
    const Qt::WindowType type = widget->windowType();
    // Menus, tooltips and other popups have none.
    return widget->isWindow() && (type == Qt::Window || type == Qt::Dialog) &&
           !widget->windowFlags().testFlag(Qt::FramelessWindowHint);
}

void makeRoom(QWidget* window) {
    const int growth = DialogTitleRoom::widthFor(window) - window->width();
    if (growth <= 0)
        return;
    const QWindow* handle = window->windowHandle();
    const bool onScreen = handle && handle->isVisible();
    if (window->minimumWidth() == window->maximumWidth())
        window->setFixedWidth(window->width() + growth);
    else
        window->resize(window->width() + growth, window->height());
    // A dialog placed before it was shown keeps its centre; Qt centres the others afterwards.
    if (!onScreen && window->testAttribute(Qt::WA_Moved))
        window->move(window->x() - growth / 2, window->y());
}

} // namespace

int DialogTitleRoom::widthFor(const QWidget* window) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int width = QFontMetrics(font).horizontalAdvance(window->windowTitle()) + BUTTONS_ROOM;
    const QScreen* screen = window->screen();
    return screen ? std::min(width, screen->availableGeometry().width()) : width;
}

bool DialogTitleRoom::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Resize || type == QEvent::WindowTitleChange) &&
        watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // Before it is shown a window is resized by the show itself.
        if (widget->testAttribute(Qt::WA_WState_Visible) && hasTitleBar(widget))
            makeRoom(widget);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmar
