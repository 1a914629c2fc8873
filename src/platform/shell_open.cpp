/*
 * Hands the desktop a file URL built from a local path.
 */
#include "platform/shell_open.h"

#include <QDesktopServices>
#include <QUrl>

namespace velmar {

bool openWithShell(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

} // namespace velmar
