/*
 * Keeps one path in the settings under a given key and compares other paths with it as exact text.
 */
#include "busdb/refused_import_file.h"

#include "shell/pref_service.h"

namespace velmar {

RefusedImportFile::RefusedImportFile(const char* settingKey)
    : _key(QString::fromLatin1(settingKey)) {}

bool RefusedImportFile::holds(const QString& path) const {
    // An empty path is never held.
    return !path.isEmpty() && PrefService::getString(_key) == path;
}

void RefusedImportFile::remember(const QString& path) const {
    PrefService::setString(_key, path);
}

void RefusedImportFile::forget() const {
    if (PrefService::get(_key).isValid())
        PrefService::remove(_key);
}

} // namespace velmar
