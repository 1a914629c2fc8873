/*
 * Asks for one existing file, with the start folder taken from a preference and the name filter
 * built from the arguments.
 */
#include "shell/ui/file_picker.h"

#include "shell/pref_service.h"
#include "shell/shell_keys.h"

#include <QFileDialog>

namespace velmar {

QString getFilePathAppl(QWidget* context, const QString& title, const QStringList& extensions) {
    const QString folder = PrefService::getString(QString::fromLatin1(APPL_WORK_LOCAL_PATH))
                               .value_or(QString())
                               .replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns.append(QLatin1Char('*') + extension);
    // Qt reads the patterns from the brackets: title "Import" with ".csv" and ".txt" gives "Import
    // (*.csv *.txt)".
    return QFileDialog::getOpenFileName(context, title, folder,
                                        title + QStringLiteral(" (") + patterns.join(' ') +
                                            QLatin1Char(')'));
}

} // namespace velmar
