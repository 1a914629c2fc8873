#pragma once

#include "firmware/settings_import_reading.h"

#include <QString>
#include <QStringList>

// The texts of a settings import's summary that name settings as the user knows them. Names only
// the first few of a kind and counts the rest: an import may bring tens of thousands of layout
// slots.
namespace velmar::settings_import_summary {

// The names a summary lists of one kind before it counts the rest.
inline constexpr qsizetype LISTED_NAMES = 10;

// The settings as the user knows them, the first of `keys` named and the rest counted: "A, B, C
// and 4 more" for a `count` of 7. Only the names shown are looked up.
QString listedByName(const QStringList& keys, qsizetype count);
QString listedByName(const QStringList& keys);

// How many settings came back from `fileName` and what was left out, by why.
QString cameBack(const QString& fileName, const SettingsImportReading& reading);

} // namespace velmar::settings_import_summary
