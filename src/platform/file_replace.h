#pragma once

#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

#include <optional>

namespace velmar {

// What replaceFileContent did: the file written whole, or the reason it was left as it was.
struct FileReplaceResult {
    bool written = false;
    QString error; // the operating system's reason, empty when written
};

// Writes `content` to a temporary file in the folder of `path` and renames it over `path` only
// when every byte reached it, so that a full disk or a file-size limit leaves the old file whole
// and no temporary file behind. `permissions`, when given, are set on the new file before it
// takes the old one's place; a failure to set them is a failure of the write.
FileReplaceResult replaceFileContent(const QString& path, QByteArrayView content,
                                     std::optional<QFileDevice::Permissions> permissions = {});

} // namespace velmar
