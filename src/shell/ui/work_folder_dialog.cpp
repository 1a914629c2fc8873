#include "shell/ui/work_folder_dialog.h"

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
        const QString picked = QFileDialog::getExistingDirectory(
            parent, QStringLiteral("Set Work Directory"),
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        if (!picked.isEmpty())
            return picked;
    }
}

} // namespace velmar
