/*
 * Keeps a working copy of one variant's database names and the current choice, and writes changes
 * back to the settings. prepare() fills that copy and matches it with the files in the database
 * folder, so it comes before select(), which acts on the current choice. load() brings in a file
 * from a path and makes it the choice. Whether a file belongs to the variant is decided by its
 * deciphered content, not by its name.
 */
#include "busdb/database_chooser.h"

#include "busdb/busdb_keys.h"
#include "busdb/enciphered_json_file.h"
#include "busdb/lin_keys.h"
#include "platform/file_replace.h"
#include "shell/pref_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace velmar {

namespace {

const QString jsonSuffix = QStringLiteral(".json");

// Cuts one suffix, and only in lower case: "a.json.json" gives "a.json", while "A.JSON" stays
// whole.
QString baseName(const QString& fileName) {
    return fileName.endsWith(jsonSuffix) ? fileName.chopped(jsonSuffix.size()) : fileName;
}

} // namespace

DatabaseChooser::DatabaseChooser() : _registry(DatabaseRegistry::forLayout()) {}

void DatabaseChooser::storeNames() const {
    PrefService::setStringList(
        _registry.variant() == BusVariant::Lin ? LIN_DATABASES : CAN_DATABASES, _names);
}

// A scheduler list marks a LIN database, so the file fits when having one and being LIN agree.
// Content that is no JSON object fits neither variant. A StoredFileError passes on to the caller.
bool DatabaseChooser::fitsVariant(const QString& path) const {
    const nlohmann::ordered_json stored = EncipheredJsonFile::read(path);
    return stored.is_object() &&
           stored.contains(SCHEDULER_LIST) == (_registry.variant() == BusVariant::Lin);
}

bool DatabaseChooser::prepare() {
    _names = _registry.names();
    // With nothing registered the folder is not looked at, even if it holds files of this variant.
    if (_names.isEmpty())
        return false;
    const std::optional<QString> selected = _registry.selected();
    // The selected name is a setting of its own and may be absent or name something no longer in
    // the list.
    _current = selected && _names.contains(*selected) ? *selected : _names.first();

    const QString folder = DatabaseRegistry::folder();
    // Without a folder no file can be checked, so the names stay as registered.
    if (!folder.isEmpty()) {
        QStringList stored;
        for (const QString& file : QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files))
            if (!baseName(file).contains(QLatin1String("internalFile")))
                stored.append(file);
        // Files are deciphered only when they outnumber the names. The folder serves both
        // variants: two registered CAN files and one LIN file make 3 > 2, and the LIN file is then
        // read and turned down.
        if (stored.size() > _names.size()) {
            for (const QString& file : stored) {
                const QString name = baseName(file);
                if (_names.contains(name))
                    continue;
                try {
                    if (fitsVariant(QDir(folder).filePath(file)))
                        _names.append(name);
                } catch (const StoredFileError&) {
                    // One unreadable file is only printed, so the others still get their turn.
                    QTextStream(stdout) << QDir(folder).filePath(file) << Qt::endl;
                }
            }
            storeNames();
        }
        // The loop runs over a copy, since _names shrinks inside it.
        const QStringList registered = _names;
        for (const QString& name : registered) {
            if (QFileInfo::exists(DatabaseRegistry::filePath(name)))
                continue;
            _names.removeAll(name);
            // When the last name goes, only the working copy becomes empty; the stored list keeps
            // it, as in DatabaseRegistry::repairMissing().
            if (!_names.isEmpty()) {
                _current = _names.first();
                storeNames();
            }
        }
    }
    if (!_names.contains(_current) && !_names.isEmpty())
        _current = _names.first();
    return !_names.isEmpty();
}

std::optional<QString> DatabaseChooser::select() {
    // The folder is tested first because filePath() is empty without one, and every name would
    // then seem to have vanished. In that case the choice is selected unchecked.
    if (!DatabaseRegistry::folder().isEmpty() &&
        !QFileInfo::exists(DatabaseRegistry::filePath(_current))) {
        // Unlike in prepare(), the list is stored here even when it becomes empty. The selected
        // name in the settings stays untouched.
        _names.removeAll(_current);
        storeNames();
        // The drop-down never shows a name that is no longer registered.
        _current = _names.isEmpty() ? QString() : _names.first();
        return std::nullopt;
    }
    PrefService::setString(_registry.variant() == BusVariant::Lin ? LIN_DATABASES_SELECTED
                                                                  : CAN_DATABASES_SELECTED,
                           _current);
    storeNames();
    return _current;
}

DatabaseChooser::LoadResult DatabaseChooser::load(const QString& path) {
    const QFileInfo chosen(path);
    if (!chosen.isFile())
        return {std::nullopt, QStringLiteral("The file %1 does not exist.").arg(path)};
    const QString folder = DatabaseRegistry::folder();
    if (folder.isEmpty())
        return {std::nullopt, QStringLiteral("No database folder is set.")};
    try {
        // Checked before anything is copied or registered, so a refused file leaves folder and
        // settings as they were.
        if (!fitsVariant(path))
            return {std::nullopt, QStringLiteral("%1 is not a database of the %2.")
                                      .arg(chosen.fileName(), _registry.variant() == BusVariant::Lin
                                                                  ? QStringLiteral("LIN Variant")
                                                                  : QStringLiteral("CAN Variant"))};
    } catch (const StoredFileError& error) {
        return {std::nullopt, QStringLiteral("%1 cannot be read: %2")
                                  .arg(chosen.fileName(), QString::fromUtf8(error.what()))};
    }
    const QString name = baseName(chosen.fileName());
    const QString target = DatabaseRegistry::filePath(name);
    // A file that already is the target is registered without being copied onto itself.
    if (QFileInfo(target).absoluteFilePath() != chosen.absoluteFilePath()) {
        QFile source(path);
        const QByteArray content =
            source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
        // A failed open also gives empty content, and the error state tells it from an empty file.
        // The test comes before the write so that a partial read never reaches the target.
        if (source.error() != QFileDevice::NoError)
            return {std::nullopt, QStringLiteral("%1 cannot be read: %2")
                                      .arg(chosen.fileName(), source.errorString())};
        // The bytes go over as read, still enciphered.
        const FileReplaceResult copied = replaceFileContent(target, content);
        if (!copied.written)
            return {std::nullopt,
                    QStringLiteral("%1 cannot be copied into the database folder as %2: %3")
                        .arg(chosen.fileName(), QDir::toNativeSeparators(target), copied.error)};
    }
    // Loading a name again keeps its place in the list and only moves the selection.
    if (!_names.contains(name))
        _names.append(name);
    _current = name;
    PrefService::setString(_registry.variant() == BusVariant::Lin ? LIN_DATABASES_SELECTED
                                                                  : CAN_DATABASES_SELECTED,
                           name);
    storeNames();
    return {name, QString()};
}

} // namespace velmar
