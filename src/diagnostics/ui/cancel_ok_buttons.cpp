/*
 * Builds the button row through a button box, whose roles let the platform style decide the order
 * of the two buttons while their texts stay fixed.
 */
#include "diagnostics/ui/cancel_ok_buttons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>

namespace velmar {

void addCancelOkButtons(QDialog& dialog, QFormLayout& form) {
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("cancel"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("ok"), QDialogButtonBox::AcceptRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form.addRow(buttons);
}

} // namespace velmar
