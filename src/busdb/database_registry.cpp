/*
 * Maps a bus variant to its pair of settings keys and a database name to its file path. Nothing is
 * cached: each call reads the settings again, so a change made elsewhere shows at once.
 * Registering and repairing change the settings only and leave the files alone.
 */
#include "busdb/database_registry.h"

#include "busdb/busdb_keys.h"
#include "shell/pref_service.h"

#include <QFileInfo>

namespace velmar {

// An unset value counts as CAN_VARIANT in both functions. They differ for a text that is neither
// variant: Can here, Lin in forLayout().
BusVariant DatabaseRegistry::forModelReader() {
    return PrefService::getString(CAN_LIN).value_or(CAN_VARIANT) == LIN_VARIANT ? BusVariant::Lin
                                                                                : BusVariant::Can;
}

BusVariant DatabaseRegistry::forLayout() {
    return PrefService::getString(CAN_LIN).value_or(CAN_VARIANT) == CAN_VARIANT ? BusVariant::Can
                                                                                : BusVariant::Lin;
}

const char* DatabaseRegistry::listKey() const {
    return _variant == BusVariant::Lin ? LIN_DATABASES : CAN_DATABASES;
}

const char* DatabaseRegistry::selectedKey() const {
    return _variant == BusVariant::Lin ? LIN_DATABASES_SELECTED : CAN_DATABASES_SELECTED;
}

QStringList DatabaseRegistry::names() const {
    return PrefService::getStringList(listKey()).value_or(QStringList());
}

std::optional<QString> DatabaseRegistry::selected() const {
    return PrefService::getString(selectedKey());
}

void DatabaseRegistry::registerImport(const QString& name) const {
    if (folder().isEmpty())
        return;
    QStringList list = names();
    if (!list.contains(name)) {
        list.append(name);
        PrefService::setStringList(listKey(), list);
    }
    // Also done for a name already listed, so importing a database again selects it.
    PrefService::setString(selectedKey(), name);
}

void DatabaseRegistry::repairMissing(const QString& name) const {
    QStringList list = names();
    list.removeAll(name);
    // Returns before any write, so the last name stays both listed and selected although its file
    // is gone.
    if (list.isEmpty())
        return;
    PrefService::setStringList(listKey(), list);
    // With A, B and C listed and B gone, A and C are stored and A is selected, whichever was
    // selected before.
    PrefService::setString(selectedKey(), list.first());
}

QString DatabaseRegistry::folder() {
    return PrefService::getString(APPL_LOCALPATH).value_or(QString());
}

QString DatabaseRegistry::filePath(const QString& name) {
    const QString base = folder();
    // An empty folder must give an empty path; joining would give "/<name>.json" in the root.
    return base.isEmpty() ? QString() : base + QLatin1Char('/') + name + QStringLiteral(".json");
}

QString DatabaseRegistry::databaseName(const QString& importedFilePath) {
    const QString fileName = QFileInfo(importedFilePath).fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A name without a dot stays whole, and ".dbc" gives an empty name.
    return dot < 0 ? fileName : fileName.left(dot);
}

std::optional<QString> DatabaseRegistry::selectedFilePath() const {
    const std::optional<QString> name = selected();
    if (!name || folder().isEmpty())
        return std::nullopt;
    return filePath(*name);
}

} // namespace velmar
