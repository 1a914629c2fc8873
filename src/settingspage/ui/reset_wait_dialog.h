#pragma once

#include "settingspage/reset_application.h"

#include <functional>

class QWidget;

namespace velmar {

// The application reset as the user sees it: "Reset All Configurations" asks first; then
// buildWaitResetDialog shows "Node Configuration:" with a spinner and
// "reset all , please wait...", waits, and runs ResetApplication::resetAppl. The job belongs to
// its owner, not to the dialog: closing the dialog early does not stop it.
namespace ResetWaitDialog {

inline constexpr int RESET_WAIT_MS = 3000;

// "Click Ok to Reset Data": true for "Ok".
bool confirmReset(QWidget* parent);

// Shows the progress dialog over owner and, after waitMs, runs the reset and calls done with its
// outcome (the dialog is closed first when the reset completed). Nothing runs once owner is gone.
void buildWaitResetDialog(QWidget* owner, int waitMs,
                          std::function<void(const ResetApplication::Outcome&)> done);

// Asks, then resets and restarts the window that holds `widget` (the splash's double click). A
// failed deletion is told in a toast and restarts nothing.
void resetAndRestart(QWidget* widget, int waitMs = RESET_WAIT_MS);

} // namespace ResetWaitDialog

} // namespace velmar
