#pragma once

class QDialog;
class QFormLayout;

namespace velmar {

// Adds the diagnostics dialogs' "cancel" / "ok" row to `form`, rejecting and accepting `dialog`.
void addCancelOkButtons(QDialog& dialog, QFormLayout& form);

} // namespace velmar
