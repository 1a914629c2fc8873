#include "shell/ui/screen_fit.h"

#include "shell/ui/window_frame.h"
#include "shell/window_size.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace velmar {

namespace {

QRect availableArea(const QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
}

} // namespace

ScreenFit::ScreenFit(QWidget& window, QSize wanted)
    : QObject(&window), _window(window), _wanted(wanted) {
    const QMargins guess = WindowSize::GUESSED_FRAME;
    const QRect client = WindowSize::placement(_wanted.expandedTo(_window.minimumSize()),
                                               availableArea(_window), guess);
    _window.resize(client.size());
    // A position given by move() is the frame's.
    _window.move(client.topLeft() - QPoint(guess.left(), guess.top()));
    _window.installEventFilter(this);
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event) {
    // The native window exists once the widget is shown; what it reports follows the window
    // manager's framing.
    if (watched == &_window && event->type() == QEvent::Show && !_handle) {
        _handle = _window.windowHandle();
        if (_handle)
            _handle->installEventFilter(this);
    }
    if (watched == _handle.data() && _handle->isExposed()) {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Expose || type == QEvent::Move || type == QEvent::Resize) &&
            fitFramed()) {
            _handle->removeEventFilter(this);
            _window.removeEventFilter(this);
            deleteLater();
        }
    }
    return QObject::eventFilter(watched, event);
}

bool ScreenFit::fitFramed() {
    // Its normal place is checked once it is shown in it.
    if (_window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return false;
    const QMargins margins = windowFrame(_window);
    if (margins.isNull())
        return false;
    const QRect area = availableArea(_window);
    if (area.contains(_window.geometry().marginsAdded(margins)))
        return true;
    const QRect client =
        WindowSize::placement(_wanted.expandedTo(_window.minimumSize()), area, margins);
    // Where the area is smaller than the minimum size, the minimum gives way.
    _window.setMinimumSize(_window.minimumSize().boundedTo(client.size()));
    _window.resize(client.size());
    _window.move(client.topLeft() - QPoint(margins.left(), margins.top()));
    return true;
}

} // namespace velmar
