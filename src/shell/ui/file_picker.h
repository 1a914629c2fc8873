#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace velmar {

// The single-file picker every import and load uses: titled `title`, starting in the work folder
// (APPL_WORK_LOCAL_PATH, backslashes read as slashes), offering the given extensions (".csv").
// The chosen path, or the empty text when the user cancelled; callers check the extension.
QString getFilePathAppl(QWidget* context, const QString& title, const QStringList& extensions);

} // namespace velmar
