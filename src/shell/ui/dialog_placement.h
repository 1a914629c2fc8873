#pragma once

#include <QObject>

class QWidget;

namespace velmar {

// Places a dialog that is about to be shown so that its own area is centred on its parent's
// window and its frame lies within the screen's available area. A window manager frames a dialog
// only after it is shown, so Qt's own centring guesses the frame from the other windows: from a
// maximised window without side borders it guesses 10 x 40 px and the dialog opens 20 px too
// high. The parent window's frame (title bar and borders, drawn by the same window manager) is
// the better guess. While the parent's window is not on the screen, the application's active
// window (or another one on the screen) takes its place. Call it once the dialog is filled,
// before it is shown.
void centreOnParentWindow(QWidget* dialog);

// Places every dialog that has a parent as centreOnParentWindow does, as it is shown and as it
// sizes itself on the way (a message box fixes its size in its own show event), unless its caller
// placed it already. Install it on the application (QCoreApplication::installEventFilter) before
// DialogTitleRoom, so that it has the last word on a dialog that one widens.
class DialogPlacement : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace velmar
