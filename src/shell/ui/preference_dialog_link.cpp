/*
 * Joins the row's tap to openDialog(), which has the factory build a dialog, opens it without
 * blocking and returns it while it is still shown.
 */
#include "shell/ui/preference_dialog_link.h"

#include "shell/ui/preference_dialog.h"

namespace velmar {

PreferenceDialogLink::PreferenceDialogLink(const QString& title, const QString& desc,
                                           DialogFactory dialog, QWidget* parent)
    : PreferenceRow(title, desc, parent), _dialog(std::move(dialog)) {
    connect(this, &PreferenceRow::tapped, this, &PreferenceDialogLink::openDialog);
}

PreferenceDialog* PreferenceDialogLink::openDialog() {
    PreferenceDialog* dialog = _dialog(window());
    // The next opening builds another dialog, so a closed one deletes itself.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, &PreferenceDialogLink::dialogClosed);
    dialog->open();
    return dialog;
}

} // namespace velmar
