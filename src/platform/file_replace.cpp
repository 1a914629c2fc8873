#include "platform/file_replace.h"

#include <QSaveFile>

namespace velmar {

FileReplaceResult replaceFileContent(const QString& path, QByteArrayView content,
                                     std::optional<QFileDevice::Permissions> permissions) {
    QSaveFile file(path);
    const auto failed = [&file] { return FileReplaceResult{false, file.errorString()}; };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    if (permissions && !file.setPermissions(*permissions))
        return failed();
    // QSaveFile keeps a small write in its buffer, and commit() renames the temporary file in
    // place even when writing that buffer out fails: flush and check first. The destructor of
    // an uncommitted QSaveFile removes the temporary file.
    if (file.write(content.data(), content.size()) != content.size() || !file.flush() ||
        file.error() != QFileDevice::NoError)
        return failed();
    if (file.size() != content.size())
        return {false, QStringLiteral("only %1 of %2 bytes were written")
                           .arg(file.size())
                           .arg(content.size())};
    if (!file.commit())
        return failed();
    return {true, {}};
}

} // namespace velmar
