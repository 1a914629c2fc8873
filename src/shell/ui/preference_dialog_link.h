#pragma once

#include "shell/ui/preference_row.h"

#include <functional>

namespace velmar {

class PreferenceDialog;

// A row that opens a PreferenceDialog as a modal dialog when tapped; dialogClosed() follows when
// the dialog is closed.
class PreferenceDialogLink : public PreferenceRow {
    Q_OBJECT
public:
    // Builds the dialog, with the given parent, each time the row opens it.
    using DialogFactory = std::function<PreferenceDialog*(QWidget* parent)>;

    PreferenceDialogLink(const QString& title, const QString& desc, DialogFactory dialog,
                         QWidget* parent = nullptr);

    PreferenceDialog* openDialog();

signals:
    void dialogClosed();

private:
    DialogFactory _dialog;
};

} // namespace velmar
