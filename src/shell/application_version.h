#pragma once

#include <QByteArrayView>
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

// The version a program file carries in its version mark: "velmar-program-version:" followed by
// the version text, which every build of this program holds. nullopt when the file carries no
// mark, or marks of differing versions. The mark lies inside the bytes the publisher signs, so a
// signed program cannot be passed off as another version.
std::optional<QString> markedVersion(QByteArrayView program);

} // namespace application_version

} // namespace velmar
