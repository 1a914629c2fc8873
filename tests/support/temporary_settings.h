#pragma once

#include "shell/pref_service.h"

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

private:
    QTemporaryDir _dir;
};

} // namespace velmar::test
