#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;

namespace velmar {

// "Multiple DBC Files": the choice among the DBC files one ARXML conversion made. The label
// "Select DBC File :" stands beside a drop-down of the full paths, the first one selected;
// "select" accepts the dialog, "cancel" rejects it.
class MultipleDbcDialog : public QDialog {
    Q_OBJECT
public:
    // `paths` holds at least one path.
    explicit MultipleDbcDialog(const QStringList& paths, QWidget* parent = nullptr);

    QString chosenPath() const;
    QComboBox* paths() const { return _paths; }

private:
    QComboBox* _paths;
};

} // namespace velmar
