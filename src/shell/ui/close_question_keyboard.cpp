#include "shell/ui/close_question_keyboard.h"

#include <QFocusEvent>
#include <QMessageBox>
#include <QPushButton>

namespace velmar {

namespace {

bool movedByUser(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
}

} // namespace

CloseQuestionKeyboard::CloseQuestionKeyboard(QMessageBox& question, QPushButton& no,
                                             QPushButton& yes)
    : QObject(&question), _question(question), _no(no) {
    _question.setDefaultButton(&yes);
    no.installEventFilter(this);
    yes.installEventFilter(this);
}

CloseQuestionKeyboard* CloseQuestionKeyboard::of(QMessageBox& question) {
    return question.findChild<CloseQuestionKeyboard*>(QString(), Qt::FindDirectChildrenOnly);
}

void CloseQuestionKeyboard::discards(bool anything) {
    if (!anything || _noIsDefault)
        return;
    _noIsDefault = true;
    if (_focusMovedByUser)
        _no.setDefault(true); // Enter still answers with the button the user moved to
    else
        _question.setDefaultButton(&_no);
}

bool CloseQuestionKeyboard::eventFilter(QObject* watched, QEvent* event) {
    // Told by the focus leaving a button: a dialog that shows sends its focused button a focus-in
    // of its own, for a Tab.
    if (event->type() == QEvent::FocusOut &&
        movedByUser(static_cast<QFocusEvent*>(event)->reason()))
        _focusMovedByUser = true;
    return QObject::eventFilter(watched, event);
}

} // namespace velmar
