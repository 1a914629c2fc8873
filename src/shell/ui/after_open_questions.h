#pragma once

class QWidget;

namespace velmar {

// Shows `window` once no modal dialog is open, at once when none is, and gives it the keyboard. A
// message that arrives while the user answers a question (the window's "Do you want to close?", a
// box setting) would come up over it and take its keyboard: it waits behind the question instead,
// and comes up when the question has been answered. Once the main window that holds `window`'s
// parent has closed (RestartableRoot::hasClosed), it never comes up: it is deleted, unshown. The
// wait ends with `window`; user-interface thread only.
void showAfterOpenQuestions(QWidget* window);

} // namespace velmar
