#pragma once

#include <QDialog>
#include <QStringList>

#include <optional>

class QComboBox;
class QPushButton;

namespace velmar {

// "Select timeStamp:": a drop-down of time stamps with "cancel" and "Go". The choice is remembered
// for the application's run and preset at the next opening, even when the new list lacks it (then
// no entry shows as selected and "Go" still answers it).
class TimeStampDialog : public QDialog {
    Q_OBJECT
public:
    // `labels`: at least one time stamp.
    explicit TimeStampDialog(const QStringList& labels, QWidget* parent = nullptr);

    // The answer: the remembered time stamp after "Go", the empty text otherwise.
    QString answer() const;

    QComboBox* comboBox() const { return _choice; }
    QPushButton* goButton() const { return _go; }
    QPushButton* cancelButton() const { return _cancel; }

    // The time stamp chosen last in this run (none at start).
    static std::optional<QString>& chosenTimeStamp();

private:
    QComboBox* _choice;
    QPushButton* _go;
    QPushButton* _cancel;
};

// Shows the dialog over `context` and waits for the answer (openTimeStamps).
QString openTimeStamps(QWidget* context, const QStringList& labels);

} // namespace velmar
