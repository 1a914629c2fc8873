#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

class QWidget;
class QWindow;

namespace velmar {

// Opens a top-level window inside its screen's available area, frame included. Before the window
// is shown the window manager's frame (title bar and borders) can only be guessed
// (WindowSize::GUESSED_FRAME); once the window is on the screen with its real frame, it is placed
// again when that frame reaches past the area, and its minimum size gives way where the area is
// smaller. A maximised or full-screen window is the window manager's to place. Made once per
// window before it is shown; it is the window's child and goes once the window is placed with
// its real frame.
class ScreenFit : public QObject {
    Q_OBJECT
public:
    // Sizes `window` to `wanted` (at least its minimum size, less where the area is smaller) and
    // centres it on its screen.
    ScreenFit(QWidget& window, QSize wanted);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Places the window again when its frame, known now, reaches past the area. True once the
    // real frame has been seen.
    bool fitFramed();

    QWidget& _window;
    QSize _wanted;
    QPointer<QWindow> _handle;
};

} // namespace velmar
