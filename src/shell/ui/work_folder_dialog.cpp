#include "shell/ui/work_folder_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

namespace velmar {

namespace {

const QString title = QStringLiteral("Set Work Directory");

} // namespace

WorkFolderPicker::WorkFolderPicker(QWidget* parent, const QString& startFolder)
    : QFileDialog(parent, title, startFolder) {
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly);
    // The system's picker would accept without asking this class.
    setOption(QFileDialog::DontUseNativeDialog);
    _refuse = [this](const QString& message) { QMessageBox::warning(this, title, message); };
}

void WorkFolderPicker::accept() {
    const QStringList picked = selectedFiles();
    if (picked.isEmpty() || picked.first().isEmpty()) {
        _refuse(QStringLiteral("Please choose a folder."));
        return;
    }
    const QString folder = picked.first();
    if (!QFileInfo(folder).isDir() && (QFileInfo::exists(folder) || !QDir().mkpath(folder))) {
        _refuse(QStringLiteral("The folder %1 cannot be created. Please choose another one.")
                    .arg(QDir::toNativeSeparators(folder)));
        return;
    }
    QFileDialog::accept();
}

std::optional<QString> askForWorkFolder(QWidget* parent) {
    for (;;) {
        QMessageBox dialog(QMessageBox::Information, title,
                           QStringLiteral("please select a work directory to store app data"),
                           QMessageBox::Ok | QMessageBox::Cancel, parent);
        dialog.setInformativeText(QString::fromLatin1(WORK_FOLDER_CANCEL_ENDS));
        dialog.setDefaultButton(QMessageBox::Ok);
        // Cancel, Escape and the window's close button all end the start.
        if (dialog.exec() != QMessageBox::Ok)
            return std::nullopt;
        // The dialog opens where it is told only when that folder exists; in a new home folder
        // the documents folder may not exist yet.
        QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QDir().mkpath(start))
            start = QDir::homePath();
        WorkFolderPicker picker(parent, start);
        if (picker.exec() == QDialog::Accepted && !picker.selectedFiles().isEmpty())
            return picker.selectedFiles().first();
    }
}

} // namespace velmar
