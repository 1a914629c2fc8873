#pragma once

#include <QObject>

class QFileDialog;

namespace velmar {

// Qt's own file dialog (the one a desktop without a file picker of its own shows), made whole for
// the keyboard and a screen reader: its "Look in" and "Files of type" drop-downs are named by
// their labels, not by the folder or filter they show; and its list's column titles, which sort
// on a click, sort on keys: F4 in the list sorts by the next column, Shift+F4 turns the order
// round. Install it on the application (QCoreApplication::installEventFilter): it sees to each
// file dialog when it is first shown.
class FileDialogKeys : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Sees to `dialog` now; once per dialog.
    static void fit(QFileDialog* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace velmar
