#pragma once

#include <QFileDialog>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace velmar {

// The folder picker of the work-folder dialog. "Choose" always ends in a folder or a message: a
// typed folder that does not exist is created, and one that cannot be created, or no choice at
// all, is refused with a message while the picker stays open.
class WorkFolderPicker : public QFileDialog {
    Q_OBJECT
public:
    WorkFolderPicker(QWidget* parent, const QString& startFolder);

    // How a refusal is told; by default a warning box over the picker.
    void setRefusalHandler(std::function<void(const QString&)> refuse) {
        _refuse = std::move(refuse);
    }

    void accept() override;

private:
    std::function<void(const QString&)> _refuse;
};

// What the work-folder question adds beneath its text: the way out.
inline constexpr auto WORK_FOLDER_CANCEL_ENDS =
    "Velmar cannot start without a work folder: Cancel ends Velmar.";

// The dialog "Set Work Directory" of the first start: explains why a work folder is needed and
// opens the folder picker on "OK". It returns the picked folder, or nothing when the user
// answered "Cancel" (or closed the dialog), which ends the start; a cancelled picker brings the
// question back.
std::optional<QString> askForWorkFolder(QWidget* parent);

} // namespace velmar
