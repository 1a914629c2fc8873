#pragma once

#include <QString>

#include <optional>

namespace velmar {

// The folders the application keeps its data in: the work folder chosen by the user
// (APPL_WORK_LOCAL_PATH), the folder of stored databases under it (APPL_LOCALPATH) and the folder
// of diagnostic service files.
namespace WorkFolders {

inline constexpr auto DATA_FOLDER_NAME = "Velmar_data";
inline constexpr auto LOCAL_FILES_FOLDER_NAME = "localFiles";
inline constexpr auto DIAGNOSE_FOLDER_SUFFIX = "/Diagnose_Files/";
// The empty file that marks a folder the application made itself: the application reset deletes
// only marked folders, never one the user made or chose.
inline constexpr auto CREATED_MARK_FILE = ".velmar_created";

// The stored work folder when it names an existing folder.
std::optional<QString> existingWorkFolder();

// Makes "<picked>/Velmar_data" the work folder, creating (and marking) it when missing. Nothing is
// stored when the folder cannot be created, so that data never lands in an unintended place.
std::optional<QString> adoptPickedFolder(const QString& picked);

// Creates the folder of stored databases and the diagnostic folder under an existing work folder
// and stores APPL_LOCALPATH. Returns the folder of stored databases.
QString prepareDataFolders(const QString& workFolder);

QString diagnoseFolder(const QString& workFolder);

// Creates folder with its parents; when it did not exist before, marks it as the application's.
bool makeMarkedFolder(const QString& folder);
bool isMarkedFolder(const QString& folder);

} // namespace WorkFolders

} // namespace velmar
