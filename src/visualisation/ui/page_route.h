#pragma once

class QDialog;
class QWidget;

namespace velmar {

// Shows `page` as a page over the window of `over`: a black backdrop of 38 % opacity covers the
// window while the page is open, the page covers the window but for a margin and fades in over
// `transitionMs`. The page is deleted when it closes.
void pushPageRoute(QDialog* page, QWidget* over, int transitionMs = 1000);

} // namespace velmar
