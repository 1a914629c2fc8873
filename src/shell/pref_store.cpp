#include "shell/pref_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

namespace velmar {

namespace {

constexpr int lockTimeoutMs = 5000;

std::string utf8(const QString& text) { return text.toStdString(); }

} // namespace

PrefStore::PrefStore(QString filePath) : _filePath(std::move(filePath)) {}

std::optional<PrefStore::Json> PrefStore::readFile(QString* error) const {
    QFile file(_filePath);
    if (!file.exists())
        return Json::object();
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    Json parsed = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        *error = QStringLiteral("it is not a JSON object");
        return std::nullopt;
    }
    return parsed;
}

std::optional<QString> PrefStore::load() {
    QString error;
    if (auto parsed = readFile(&error)) {
        _values = std::move(*parsed);
        return std::nullopt;
    }
    _values = Json::object();
    const QString backup = _filePath + QStringLiteral(".corrupt");
    QFile::remove(backup);
    if (!QFile::rename(_filePath, backup))
        return QStringLiteral("The settings file %1 could not be read (%2) and could not be kept "
                              "aside; the program starts with default settings.")
            .arg(_filePath, error);
    return QStringLiteral("The settings file could not be read (%1). It was kept as %2; the "
                          "program starts with default settings.")
        .arg(error, backup);
}

const PrefStore::Json* PrefStore::find(const QString& key) const {
    const auto it = _values.find(utf8(key));
    return it == _values.end() ? nullptr : &*it;
}

QStringList PrefStore::keys() const {
    QStringList result;
    for (const auto& item : _values.items())
        result.append(QString::fromStdString(item.key()));
    return result;
}

void PrefStore::set(const QString& key, Json value) {
    _values[utf8(key)] = std::move(value);
    _changedKeys.insert(key);
}

void PrefStore::remove(const QString& key) {
    _values.erase(utf8(key));
    _changedKeys.insert(key);
}

void PrefStore::clear() {
    _values = Json::object();
    _changedKeys.clear();
    _cleared = true;
}

bool PrefStore::flush() {
    QDir().mkpath(QFileInfo(_filePath).absolutePath());
    QLockFile lock(_filePath + QStringLiteral(".lock"));
    if (!lock.tryLock(lockTimeoutMs))
        return false;

    // Start from what is on disk now, so that keys another instance wrote survive.
    Json merged = _values;
    if (!_cleared) {
        QString error;
        merged = readFile(&error).value_or(Json::object());
        for (const QString& key : std::as_const(_changedKeys)) {
            if (const Json* value = find(key))
                merged[utf8(key)] = *value;
            else
                merged.erase(utf8(key));
        }
    }

    QSaveFile file(_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const std::string text = merged.dump(2);
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit())
        return false;
    _changedKeys.clear();
    _cleared = false;
    return true;
}

} // namespace velmar
