#pragma once

class QAction;
class QIcon;
class QLineEdit;

namespace velmar {

// The magnifier drawn at the start of a filter field. It is a key as well as a picture: the
// desktop's find key (Ctrl+F) anywhere in the field's window, or a click on it, puts the focus in
// the field with its text selected, so that typing replaces the filter.
QAction* addFindAction(QLineEdit* field, const QIcon& icon);

} // namespace velmar
