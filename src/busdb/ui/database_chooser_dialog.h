#pragma once

#include "busdb/database_chooser.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;

namespace velmar {

class ImportDialogs;

// The database chooser "Select Database:" over DatabaseChooser. selectDataBase() gives the
// chosen name, the empty text when the variant has no registered database (no dialog), or
// nullopt when the dialog was cancelled.
class DatabaseChooserDialog : public QDialog {
    Q_OBJECT
public:
    // snackBar: how the page shows "file not found" at the top of the window.
    DatabaseChooserDialog(DatabaseChooser& chooser, ImportDialogs& dialogs,
                          std::function<void(const QString&)> snackBar, QWidget* parent = nullptr);

    std::optional<QString> chosenName() const { return _chosen; }

    static std::optional<QString> selectDataBase(QWidget* parent, ImportDialogs& dialogs,
                                                 std::function<void(const QString&)> snackBar);

    // The dialog's actions, also for tests.
    void load();
    void select();

private:
    void showNames();

    DatabaseChooser& _chooser;
    ImportDialogs& _dialogs;
    std::function<void(const QString&)> _snackBar;
    QComboBox* _names = nullptr;
    std::optional<QString> _chosen;
};

} // namespace velmar
