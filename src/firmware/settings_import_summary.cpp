/*
 * Words the outcome of an import for the user: a sentence with the number of settings taken, then
 * a line for each reason with the settings it kept out.
 */
#include "firmware/settings_import_summary.h"

#include "shell/number_texts.h"
#include "shell/setting_names.h"

#include <algorithm>

namespace velmar::settings_import_summary {

QString listedByName(const QStringList& keys, qsizetype count) {
    QStringList names;
    for (qsizetype i = 0; i < std::min(keys.size(), LISTED_NAMES); ++i)
        names.append(setting_names::of(keys[i]));
    QString text = names.join(QStringLiteral(", "));
    // `count` may be larger than the list, so a caller can pass only the first few keys: 3 keys
    // and a count of 7 end in "and 4 more".
    if (count > names.size())
        text += QStringLiteral(" and %1 more").arg(number_texts::count(count - names.size()));
    return text;
}

QString listedByName(const QStringList& keys) {
    return listedByName(keys, keys.size());
}

QString cameBack(const QString& fileName, const SettingsImportReading& reading) {
    const qsizetype taken = reading.entries.size();
    const QString takenText = number_texts::count(taken);
    // Both places are filled by one arg() call, so a "%1" in the file name is not replaced.
    QString summary =
        taken == 0   ? QStringLiteral("No setting came back from %1.").arg(fileName)
        : taken == 1 ? QStringLiteral("1 setting came back from %1.").arg(fileName)
                     : QStringLiteral("%1 settings came back from %2.").arg(takenText, fileName);
    if (reading.leftOut.isEmpty())
        return summary;
    summary += QStringLiteral("\n\nLeft out:");
    for (const auto& [why, keys] : reading.leftOut)
        summary += QStringLiteral("\n- %1: %2").arg(listedByName(keys), why);
    return summary;
}

} // namespace velmar::settings_import_summary
