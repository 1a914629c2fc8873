#pragma once

#include <QString>

#include <array>
#include <optional>

namespace velmar {

// The running version: compared by the update check and the first-start installation, shown in
// the about dialog and part of the settings file's name.
inline constexpr auto APPLICATION_VERSION = "1.4.23";

namespace application_version {

// a, b and c of a version text "a.b.c" (decimal digits only); nullopt for any other text.
std::optional<std::array<qint64, 3>> parse(const QString& version);
// Whether `offered` is a later version than `running`, part by part; false when either is
// malformed.
bool isNewer(const QString& offered, const QString& running);

} // namespace application_version

} // namespace velmar
