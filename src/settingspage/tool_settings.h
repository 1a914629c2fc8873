#pragma once

#include <QString>

#include <optional>

namespace velmar {

// The settings of the external programs and of the update check, edited on the settings page:
// the ARXML converter, the firmware signing tool, the seed/key program, the address of the update
// document, and the user's own firmware signing keys, which the application does not ship. Each
// apply operation stores its value, or returns the text of a refusal and stores nothing.
namespace ToolSettings {

// The titles under which the settings page sets the programs.
inline constexpr auto CONVERTER_PROGRAM_TITLE = "ARXML converter";
inline constexpr auto SIGNING_TOOL_TITLE = "Firmware signing tool";

QString converterProgram();
QString signingTool();
QString seedKeyProgram();
QString updateDocumentUrl();

// A program name or path; refused when empty.
std::optional<QString> applyConverterProgram(const QString& program);
std::optional<QString> applySigningTool(const QString& program);
std::optional<QString> applySeedKeyProgram(const QString& program);
// An HTTP or HTTPS address, or the empty text (no update check).
std::optional<QString> applyUpdateDocumentUrl(const QString& url);

// Installs the PEM key in pemPath as the signing key of the first hardware generation (boxes
// before "03.00") or of the later ones: enciphered under the file password into the
// application-data folder, where the firmware signing finds it, readable by the user only.
std::optional<QString> installSigningKey(const QString& pemPath, bool laterGenerations);

} // namespace ToolSettings

} // namespace velmar
