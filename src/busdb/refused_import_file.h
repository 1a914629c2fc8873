#pragma once

#include <QString>

namespace velmar {

// The file the last import of one kind refused because it could not be read as such a file,
// kept in the settings beside the last file's path, so that the next "Use Last file:" question
// does not make that file its default again, also after a restart. A file of that kind that
// reads clears it; an import the user ended, or one stopped by the set-up, leaves it as it was.
class RefusedImportFile {
public:
    // `settingKey`: DBC_REFUSED_FILE or LDF_REFUSED_FILE.
    explicit RefusedImportFile(const char* settingKey);

    // Whether `path` is the file the last import refused.
    bool holds(const QString& path) const;
    void remember(const QString& path) const;
    void forget() const;

private:
    QString _key;
};

} // namespace velmar
