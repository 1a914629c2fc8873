/*
 * Puts the trace's questions and notices in front of the user, over the page it was given. The
 * save question blocks until it is answered, and file choices are passed to the import dialogs.
 * Both references must outlive this object.
 */
#include "mainwindow/ui/page_trace_dialogs.h"

#include "busdb/import_dialogs.h"
#include "shell/ui/show_toast.h"
#include "shell/ui/snack_bar.h"

#include <QMessageBox>
#include <QPushButton>

namespace velmar {

TraceDialogs::SaveChoice PageTraceDialogs::getAllToBeSave() {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Save"),
                    QStringLiteral("Do you want to Save All?"), QMessageBox::NoButton, &_page);
    // Both save buttons have the accept role, so the role cannot tell them apart; the clicked
    // button's pointer is compared instead.
    box.addButton(QStringLiteral("Save All"), QMessageBox::AcceptRole);
    QPushButton* view =
        box.addButton(QStringLiteral("Save only Trace Data"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.exec(); // closed without a button: everything is saved
    if (box.clickedButton() == view)
        return SaveChoice::SaveView;
    if (box.clickedButton() == cancel)
        return SaveChoice::Cancel;
    return SaveChoice::SaveAll;
}

QString PageTraceDialogs::getFilePathAppl(const QString& title, const QStringList& extensions) {
    return _dialogs.getFilePathAppl(title, extensions);
}

void PageTraceDialogs::showToast(const QString& text, int seconds) {
    // Toasts are dropped while the page is hidden; the error banner below has no such condition.
    if (_page.isVisible())
        ShowToast::showToast(text, &_page, seconds);
}

void PageTraceDialogs::showErrorNotice(const QString& text) {
    SnackBar::showBanner(&_page, text, SnackBar::errorColour);
}

} // namespace velmar
