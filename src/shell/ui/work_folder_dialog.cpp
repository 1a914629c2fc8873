#include "shell/ui/work_folder_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>

namespace velmar {

std::optional<QString> askForWorkFolder(QWidget* parent) {
    for (;;) {
        QMessageBox dialog(QMessageBox::Information, QStringLiteral("Set Work Directory"),
                           QStringLiteral("please select a work directory to store app data"),
                           QMessageBox::Ok, parent);
        if (dialog.exec() != QMessageBox::Ok)
            return std::nullopt;
        // The dialog opens where it is told only when that folder exists; in a new home folder
        // the documents folder may not exist yet.
        QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QDir().mkpath(start))
            start = QDir::homePath();
        const QString picked =
            QFileDialog::getExistingDirectory(parent, QStringLiteral("Set Work Directory"), start);
        if (!picked.isEmpty())
            return picked;
    }
}

} // namespace velmar
