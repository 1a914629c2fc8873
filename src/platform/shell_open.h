#pragma once

#include <QString>

namespace velmar {

// Opens a file or folder with the desktop's default program, as a double click in the file
// manager would. False when no program could be started.
bool openWithShell(const QString& path);

} // namespace velmar
