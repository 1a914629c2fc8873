/*
 * Shows the names a DatabaseChooser offers and returns the one the user settles on. Picking a name
 * in the combo box passes it to the chooser at once, so select() takes no name and just asks the
 * chooser to resolve its current choice. load() instead takes a file from the path dialog. Both
 * set _chosen before accept(), and selectDataBase() reads it after exec() returns.
 */
#include "busdb/ui/database_chooser_dialog.h"

#include "busdb/import_dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmar {

DatabaseChooserDialog::DatabaseChooserDialog(DatabaseChooser& chooser, ImportDialogs& dialogs,
                                             std::function<void(const QString&)> snackBar,
                                             QWidget* parent)
    : QDialog(parent), _chooser(chooser), _dialogs(dialogs), _snackBar(std::move(snackBar)) {
    setWindowTitle(QStringLiteral("Select Database:"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("DataBase :"), this);
    _names = new QComboBox(this);
    label->setBuddy(_names);
    row->addWidget(label);
    row->addWidget(_names);
    layout->addLayout(row);
    connect(_names, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        if (!name.isEmpty())
            _chooser.setCurrentChoice(name);
    });
    auto* buttons = new QDialogButtonBox(this);
    // ActionRole keeps the button box from treating this as accept or reject; load() alone decides
    // whether the dialog closes.
    connect(buttons->addButton(QStringLiteral("Load"), QDialogButtonBox::ActionRole),
            &QPushButton::clicked, this, &DatabaseChooserDialog::load);
    connect(buttons->addButton(QStringLiteral("cancel"), QDialogButtonBox::RejectRole),
            &QPushButton::clicked, this, &QDialog::reject);
    connect(buttons->addButton(QStringLiteral("select"), QDialogButtonBox::AcceptRole),
            &QPushButton::clicked, this, &DatabaseChooserDialog::select);
    layout->addWidget(buttons);
    showNames();
}

void DatabaseChooserDialog::showNames() {
    // Clearing and refilling the box changes its current text. Unblocked, the first added name
    // would reach setCurrentChoice() and overwrite the choice that is read back below.
    const QSignalBlocker blocker(_names);
    _names->clear();
    _names->addItems(_chooser.names());
    _names->setCurrentText(_chooser.currentChoice());
}

void DatabaseChooserDialog::load() {
    const QString path =
        _dialogs.getFilePathAppl(QStringLiteral("Select Database"), {QStringLiteral(".json")});
    if (path.isEmpty())
        return;
    const DatabaseChooser::LoadResult result = _chooser.load(path);
    // A failed load leaves the dialog open after the message, so the user can try another file or
    // pick a name.
    if (!result.name) {
        _dialogs.showMessage(QStringLiteral("Select Database:"), result.error);
        return;
    }
    _chosen = result.name;
    accept();
}

void DatabaseChooserDialog::select() {
    _chosen = _chooser.select();
    if (!_chosen) {
        _snackBar(QStringLiteral("file not found"));
        showNames();
        return;
    }
    accept();
}

std::optional<QString>
DatabaseChooserDialog::selectDataBase(QWidget* parent, ImportDialogs& dialogs,
                                      std::function<void(const QString&)> snackBar) {
    // Declared before the dialog, which keeps a reference to it, and so destroyed after it.
    DatabaseChooser chooser;
    if (!chooser.prepare())
        return QString();
    DatabaseChooserDialog dialog(chooser, dialogs, std::move(snackBar), parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosenName();
}

} // namespace velmar
