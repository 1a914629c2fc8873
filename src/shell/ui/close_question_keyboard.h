#pragma once

#include <QObject>

class QMessageBox;
class QPushButton;

namespace velmar {

// Where Enter answers the close question. While nothing would be lost, "Yes" is the default; from
// the first moment something would be (when the question opens, or while it is open), "No" is.
// That move happens once, and takes the focus along only while the focus is still where the
// question put it: once the user has moved it (Tab, a click), Enter answers where the user put it,
// and later changes of what would be lost leave the keyboard alone.
class CloseQuestionKeyboard : public QObject {
    Q_OBJECT
public:
    // Lives as long as `question`, whose buttons `no` and `yes` are; starts with "Yes" as the
    // default.
    CloseQuestionKeyboard(QMessageBox& question, QPushButton& no, QPushButton& yes);

    // The one that `question` was made with, or nullptr.
    static CloseQuestionKeyboard* of(QMessageBox& question);

    // Told whether closing would now discard anything.
    void discards(bool anything);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMessageBox& _question;
    QPushButton& _no;
    bool _noIsDefault = false;
    bool _focusMovedByUser = false;
};

} // namespace velmar
