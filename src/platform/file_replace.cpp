/*
 * Replaces a file through QSaveFile, returning the first failing step's reason instead of
 * throwing.
 */
#include "platform/file_replace.h"

#include "platform/whole_write.h"

#include <QSaveFile>

namespace velmar {

FileReplaceResult replaceFileContent(const QString& path, QByteArrayView content,
                                     std::optional<QFileDevice::Permissions> permissions) {
    QSaveFile file(path);
    // Reads the error when called, so it must run right after the failed step.
    const auto failed = [&file] { return FileReplaceResult{false, file.errorString()}; };
    // The destructor of an uncommitted QSaveFile removes the temporary file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed();
    if (permissions && !file.setPermissions(*permissions))
        return failed();
    // A failed write skips the commit, leaving the old file in place.
    if (!writeWhole(file, content) || !file.commit())
        return failed();
    return {true, {}};
}

} // namespace velmar
