#pragma once

#include "shell/pref_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace velmar::test {

// A fresh settings store on a file in a temporary folder for the life of the object.
class TemporarySettings {
public:
    TemporarySettings() {
        PrefService::resetForTesting();
        PrefService::init(filePath());
    }
    ~TemporarySettings() { PrefService::resetForTesting(); }

    QString filePath() const { return _dir.filePath(QStringLiteral("settings.json")); }
    QString folder() const { return _dir.path(); }

    // Binds the store again to the same file, as a new program instance would.
    void reload() {
        PrefService::resetForTesting();
        PrefService::init(filePath());
    }

    // Puts a plain file where the settings folder is, so that no write reaches the settings file
    // (whoever runs the test), until unblockWrites() brings the folder back.
    bool blockWrites() {
        QFile blocker(folder());
        return QDir().rename(folder(), aside()) && blocker.open(QIODevice::WriteOnly);
    }
    bool unblockWrites() { return QFile::remove(folder()) && QDir().rename(aside(), folder()); }

private:
    QString aside() const { return folder() + QStringLiteral(".aside"); }

    QTemporaryDir _dir;
};

} // namespace velmar::test
