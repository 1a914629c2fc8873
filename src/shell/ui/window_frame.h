#pragma once

#include <QMargins>
#include <QWidget>

namespace velmar {

// The frame a window manager draws around the top-level `window` (title bar and borders): none
// before it has framed the window, or where there is no window manager.
inline QMargins windowFrame(const QWidget& window) {
    const QRect client = window.geometry();
    const QRect framed = window.frameGeometry();
    return {client.left() - framed.left(), client.top() - framed.top(),
            framed.right() - client.right(), framed.bottom() - client.bottom()};
}

} // namespace velmar
