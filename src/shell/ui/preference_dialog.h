#pragma once

#include <QDialog>

namespace velmar {

// A dialog of further preference controls in a scrolling column; it has no title text and no
// buttons, and a click outside it does not close it.
class PreferenceDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreferenceDialog(const QList<QWidget*>& children, QWidget* parent = nullptr);
};

} // namespace velmar
