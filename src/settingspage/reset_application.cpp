/*
 * Deletes the two stored folders, one before and one after clearing the settings, and gathers in
 * one Outcome what happened to each. Every deletion passes mayDelete() first.
 */
#include "settingspage/reset_application.h"

#include "settingspage/settings_page_keys.h"
#include "shell/pref_service.h"
#include "shell/work_folders.h"

#include <QDir>
#include <QFileInfo>

namespace velmar {

namespace {

namespace spk = settings_page_keys;

QString storedFolder(const char* key) {
    return PrefService::getString(QString::fromLatin1(key)).value_or(QString());
}

// Deletes folder when the reset may; false only when a deletion was tried and failed.
bool deleteFolder(const QString& folder, ResetApplication::Outcome& outcome) {
    // A folder that is unset or already gone counts as done and enters neither list.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return true;
    if (!ResetApplication::mayDelete(folder)) {
        outcome.kept.append(folder);
        return true;
    }
    if (!QDir(folder).removeRecursively()) {
        outcome.error = folder;
        return false;
    }
    outcome.deleted.append(folder);
    return true;
}

} // namespace

bool ResetApplication::mayDelete(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.isDir() || !WorkFolders::isMarkedFolder(folder))
        return false;
    // Canonical paths resolve symbolic links, so a link to the home folder is recognised as the
    // home folder.
    const QString canonical = info.canonicalFilePath();
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    if (canonical.isEmpty() || QDir(canonical).isRoot() || canonical == home)
        return false;
    // The added slashes compare whole path parts: for home "/home/user", "/home" is refused, but
    // "/home/us" does not count as its parent.
    return !(home + u'/').startsWith(canonical + u'/');
}

ResetApplication::Outcome ResetApplication::resetAppl() {
    Outcome outcome;
    if (!deleteFolder(storedFolder(spk::APPL_LOCALPATH), outcome))
        return outcome;
    // Read before clear(), which removes the setting that names the folder.
    const QString workFolder = storedFolder(spk::APPL_WORK_LOCAL_PATH);
    PrefService::clear();
    if (!deleteFolder(workFolder, outcome))
        return outcome;
    outcome.completed = true;
    return outcome;
}

} // namespace velmar
