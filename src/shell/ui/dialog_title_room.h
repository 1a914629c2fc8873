#pragma once

#include <QObject>

class QWidget;

namespace velmar {

// A window manager draws a window's title in the title bar across the window's width and cuts
// what does not fit ("select C... ulation"). Every window is made wide enough for its whole title
// when it is shown, when it resizes itself while shown (a message box fixes its own width in its
// show event) and when its title changes; one that is not on the screen yet grows equally to both
// sides, so that a dialog placed over its parent stays centred there. Install it on the
// application (QCoreApplication::installEventFilter).
class DialogTitleRoom : public QObject {
    Q_OBJECT
public:
    // Beside the title a bar holds the window's icon and up to three buttons: 46 px each where the
    // desktop draws them widest (Windows), 16 px for the icon and 8 px of padding on either side.
    static constexpr int BUTTONS_ROOM = 3 * 46 + 16 + 2 * 8;

    using QObject::QObject;

    // The width `window` needs for its title in the title bar: the title in the bar's bold type
    // and the room for the buttons, at most the width of the window's screen.
    static int widthFor(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace velmar
