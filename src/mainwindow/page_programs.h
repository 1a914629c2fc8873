#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace velmar {

// The programs and the address the app bar and the menu open: the signal visualiser and the
// documentation web site. Both come from settings, and both are started with an argument list,
// never through a shell, so no setting can add a command of its own.
namespace PagePrograms {

// The visualiser's path; empty: "VelmarVisualizer" in the folder of the running executable.
inline constexpr auto VISUALIZER_PROGRAM = "VISUALIZER_PROGRAM";
inline constexpr auto VISUALIZER_NAME = "VelmarVisualizer";
// The documentation's address (http or https).
inline constexpr auto HELP_ADDRESS = "HELP_ADDRESS";
inline constexpr auto DEFAULT_HELP_ADDRESS = "https://velmar.readthedocs.io/en/latest/";

inline constexpr auto VISUALIZER_MISSING = "VelmarVisualizer not installed";

using ProgramStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
using AddressOpener = std::function<bool(const QUrl& address)>;

// Starts detached, without waiting (QProcess::startDetached with program and arguments).
bool startDetached(const QString& program, const QStringList& arguments);
// The desktop's browser.
bool openInBrowser(const QUrl& address);

// The visualiser's path from the setting, or next to `applicationDir`.
QString visualizerProgram(const QString& applicationDir);
// Starts the visualiser without arguments; false when the file is not there or cannot start.
bool startVisualizer(const QString& applicationDir, const ProgramStarter& start = startDetached);

// The documentation's address; nullopt unless it is an http(s) address with a host.
std::optional<QUrl> helpAddress();
// The address as set (the default when unset), usable or not.
QString helpAddressText();
// "Could not launch " and helpAddressText(), for the user to open it another way.
QString helpFailureText();
// Opens it; false (and helpFailureText() logged) when it is no usable address or no browser
// started.
bool openHelp(const AddressOpener& open = openInBrowser);

// What the user sees when no file manager opened the work folder `folder`.
QString workFolderFailureText(const QString& folder);

} // namespace PagePrograms

} // namespace velmar
