/*
 * Creates the folders the program keeps its data in and records their paths in the preferences.
 * adoptPickedFolder() stores the work folder that existingWorkFolder() finds again later, and
 * prepareDataFolders() builds the folders that belong to it and stores the database folder's path.
 */
#include "shell/work_folders.h"

#include "shell/pref_service.h"
#include "shell/shell_keys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace velmar::WorkFolders {

namespace {

QString join(const QString& folder, const char* name) {
    return QDir(folder).filePath(QString::fromLatin1(name));
}

} // namespace

std::optional<QString> existingWorkFolder() {
    const QString path =
        PrefService::getString(QString::fromLatin1(APPL_WORK_LOCAL_PATH)).value_or(QString());
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return std::nullopt;
    return path;
}

std::optional<QString> adoptPickedFolder(const QString& picked) {
    if (picked.isEmpty() || !QDir::isAbsolutePath(picked))
        return std::nullopt;
    const QString workFolder = join(picked, DATA_FOLDER_NAME);
    // A folder that exists but takes no files would lose every database and trace stored later.
    if (!makeMarkedFolder(workFolder) || !QTemporaryFile(join(workFolder, "probe")).open())
        return std::nullopt;
    // Stored only after the probe file could be opened, so a refused pick leaves the earlier
    // setting as it was.
    PrefService::setString(QString::fromLatin1(APPL_WORK_LOCAL_PATH), workFolder);
    return workFolder;
}

QString prepareDataFolders(const QString& workFolder) {
    const QString localFiles = join(workFolder, LOCAL_FILES_FOLDER_NAME);
    const QString candidate = join(localFiles, DATA_FOLDER_NAME);
    // Making candidate also makes localFiles on the way; if candidate cannot be made, localFiles
    // is recorded in its place.
    const QString databaseFolder = makeMarkedFolder(candidate) ? candidate : localFiles;
    PrefService::setString(QString::fromLatin1(APPL_LOCALPATH), databaseFolder);

    const QString diagnose = diagnoseFolder(workFolder);
    if (!QFileInfo(diagnose).isDir())
        QDir().mkdir(diagnose);
    return databaseFolder;
}

QString diagnoseFolder(const QString& workFolder) {
    // The suffix is appended as it is, with no separator added, unlike in join().
    return workFolder + QLatin1String(DIAGNOSE_FOLDER_SUFFIX);
}

bool makeMarkedFolder(const QString& folder) {
    // A folder that is already there counts as success but gets no mark, so it is not taken for
    // one made here.
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    QFile mark(join(folder, CREATED_MARK_FILE));
    mark.open(QIODevice::WriteOnly);
    return true;
}

bool isMarkedFolder(const QString& folder) {
    return QFileInfo(join(folder, CREATED_MARK_FILE)).isFile();
}

} // namespace velmar::WorkFolders
