/*
 * Resolves the program's path at each call: a stored setting that is not blank wins and is
 * returned untrimmed, otherwise the path beside the executable.
 */
#include "shell/seed_key_program.h"

#include "shell/pref_service.h"

#include <QCoreApplication>

namespace velmar::seed_key_program {

QString installedPath() {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') +
           QLatin1String(INSTALLED_PROGRAM_NAME);
}

QString program() {
    const auto stored = PrefService::getString(QString::fromLatin1(SEED_KEY_PROGRAM));
    return stored && !stored->trimmed().isEmpty() ? *stored : installedPath();
}

} // namespace velmar::seed_key_program
