/*
 * Offers the paths in a drop-down and leaves the outcome to QDialog: the two buttons end it
 * through accept and reject. The path is read from the drop-down on request, so the dialog keeps
 * no result of its own.
 */
#include "busdb/ui/multiple_dbc_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmar {

MultipleDbcDialog::MultipleDbcDialog(const QStringList& paths, QWidget* parent)
    : QDialog(parent), _paths(new QComboBox(this)) {
    setWindowTitle(QStringLiteral("Multiple DBC Files"));
    _paths->addItems(paths);
    _paths->setCurrentIndex(0);
    // Each path in full: several conversions may leave files of the same name in other folders.
    _paths->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Select DBC File :"), this);
    label->setBuddy(_paths);
    row->addWidget(label);
    row->addWidget(_paths, 1);

    auto* buttons = new QDialogButtonBox(this);
    connect(buttons->addButton(QStringLiteral("cancel"), QDialogButtonBox::RejectRole),
            &QPushButton::clicked, this, &QDialog::reject);
    connect(buttons->addButton(QStringLiteral("select"), QDialogButtonBox::AcceptRole),
            &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

// Reads the drop-down as it stands, also after a cancel, so the dialog's result code has to be
// checked before the path is used.
QString MultipleDbcDialog::chosenPath() const {
    return _paths->currentText();
}

} // namespace velmar
