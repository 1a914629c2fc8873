#pragma once

class QWidget;

namespace velmar {

// Places a dialog that is about to be shown so that its own area is centred on its parent's
// window and its frame lies within the screen's available area. A window manager frames a dialog
// only after it is shown, so Qt's own centring guesses the frame from the other windows: from a
// maximised window without side borders it guesses 10 x 40 px and the dialog opens 20 px too
// high. The parent window's frame (title bar and borders, drawn by the same window manager) is
// the better guess. Call it once the dialog is filled, before it is shown.
void centreOnParentWindow(QWidget* dialog);

} // namespace velmar
