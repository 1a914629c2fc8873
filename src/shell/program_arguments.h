#pragma once

#include <QString>
#include <QStringList>

#include <variant>

namespace velmar {

// Started without the secondary-window arguments: the main application.
struct MainApplicationRole {};

// Started by the main window as one diagnostic editor in a window of its own:
// ["multi_window", window id, {"args1": entry name, "args2": editor, "args3": handler}].
struct SecondaryWindowRole {
    int windowId = 0;
    QString args1;   // name of the diagnose drawer entry
    QString args2;   // "0" for the UDS data-block editor, anything else for the protocol editor
    int handler = 0; // protocol handler number from "args3" (protocol editor only)

    bool opensUdsEditor() const { return args2 == QLatin1String("0"); }
};

// Secondary-window arguments that cannot be used; the program reports the message and exits.
struct ArgumentError {
    QString message;
};

using ProgramRole = std::variant<MainApplicationRole, SecondaryWindowRole, ArgumentError>;

inline constexpr auto MULTI_WINDOW_ARGUMENT = "multi_window";
inline constexpr int argumentErrorExitCode = 2;

// Chooses the role from the command-line arguments (without the program name).
ProgramRole parseProgramArguments(const QStringList& arguments);

} // namespace velmar
