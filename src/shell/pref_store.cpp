#include "shell/pref_store.h"

#include "platform/file_replace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStorageInfo>
#include <QtDebug>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace velmar {

namespace {

using Json = PrefStore::Json;

constexpr int lockTimeoutMs = 5000;

std::string utf8(const QString& text) {
    return text.toStdString();
}

FileStamp stampOf(const struct stat& status) {
    return {true, quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
            qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

FileStamp stampOfPath(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return stampOf(status);
}

FileStamp stampOfOpenFile(int handle) {
    struct stat status {};
    if (::fstat(handle, &status) != 0)
        return {};
    return stampOf(status);
}

std::string_view textOf(const QByteArray& bytes) {
    return {bytes.constData(), std::size_t(bytes.size())};
}

} // namespace

PrefStore::PrefStore(QString filePath) : _filePath(std::move(filePath)) {}

PrefStore::FileContent PrefStore::readFile() const {
    FileContent content;
    QFile file(_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.exists())
            content.error = file.errorString();
        else
            content.values = PrefValues();
        return content;
    }
    // The stamp of the version being read, even when another instance replaces the file now.
    content.stamp = stampOfOpenFile(file.handle());
    content.values = PrefValues::parse(textOf(file.readAll()), &content.error);
    return content;
}

QString PrefStore::keepAside(const QString& error) const {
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

std::optional<QString> PrefStore::load() {
    FileContent content = readFile();
    if (content.values) {
        _values = *content.values;
        _fileValues = std::move(*content.values);
        _fileStamp = content.stamp;
        return std::nullopt;
    }
    _values = PrefValues();
    _fileValues = PrefValues();
    _fileStamp = FileStamp();
    return keepAside(content.error);
}

const PrefStore::Json* PrefStore::find(const QString& key) const {
    return _values.find(utf8(key));
}

QStringList PrefStore::keys() const {
    return _values.keys();
}

void PrefStore::markChanged(std::string key) {
    if (_changedKeySet.insert(key).second)
        _changedKeys.push_back(std::move(key));
}

void PrefStore::set(const QString& key, Json value) {
    std::string name = utf8(key);
    _values.set(name, std::move(value));
    markChanged(std::move(name));
}

void PrefStore::remove(const QString& key) {
    std::string name = utf8(key);
    _values.erase(name);
    markChanged(std::move(name));
}

void PrefStore::setAside(const QString& key) {
    _values.erase(utf8(key));
}

void PrefStore::clear() {
    _values = PrefValues();
    _changedKeys.clear();
    _changedKeySet.clear();
    _cleared = true;
}

PrefValues PrefStore::currentFileValues(const PrefValues& held) {
    const FileStamp onDisk = stampOfPath(_filePath);
    // Unchanged since this instance read or wrote it; or removed, and what was last written
    // holds everything this instance had.
    if (onDisk == _fileStamp || !onDisk.exists)
        return _fileValues;
    FileContent content = readFile();
    if (!content.values) {
        qWarning().noquote() << keepAside(content.error);
        return _fileValues;
    }
    // Another instance wrote it, or it was replaced: keep what it holds now, and every key this
    // instance holds that it lacks.
    PrefValues merged = std::move(*content.values);
    merged.addMissing(held);
    return merged;
}

bool PrefStore::flush() {
    const std::optional<Changes> changes = takeChanges();
    return !changes || finishWrite(*changes, writeChanges(*changes));
}

std::optional<PrefStore::Changes> PrefStore::takeChanges() {
    if (!hasPendingChanges())
        return std::nullopt;
    Changes changes;
    changes.cleared = std::exchange(_cleared, false);
    changes.keys.reserve(_changedKeys.size());
    for (std::string& key : _changedKeys) {
        const Json* value = _values.find(key);
        changes.keys.emplace_back(std::move(key), value ? std::optional(*value) : std::nullopt);
    }
    _changedKeys.clear();
    _changedKeySet.clear();
    changes.held = _values;
    return changes;
}

PrefStore::WriteResult PrefStore::writeChanges(const Changes& changes) {
    QDir().mkpath(QFileInfo(_filePath).absolutePath());
    QLockFile lock(_filePath + QStringLiteral(".lock"));
    if (!lock.tryLock(lockTimeoutMs))
        return {false, lockProblem(lock)};

    PrefValues next = changes.cleared ? PrefValues() : currentFileValues(changes.held);
    for (const auto& [key, value] : changes.keys) {
        if (value)
            next.set(key, *value);
        else
            next.erase(key);
    }

    const std::string text = next.toObject().dump(2);
    const FileReplaceResult result =
        replaceFileContent(_filePath, QByteArrayView(text.data(), qsizetype(text.size())),
                           QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!result.written)
        return {false, result.error};
    _fileValues = std::move(next);
    _fileStamp = stampOfPath(_filePath);
    return {true, {}};
}

bool PrefStore::finishWrite(const Changes& changes, const WriteResult& result) {
    if (result.written) {
        _writeError.clear();
        return true;
    }
    // The file keeps what it held and the values stay in memory for the next write, the keys of
    // this one first.
    std::vector<std::string> changedSince = std::exchange(_changedKeys, {});
    _changedKeySet.clear();
    for (const auto& change : changes.keys)
        markChanged(change.first);
    for (std::string& key : changedSince)
        markChanged(std::move(key));
    _cleared = _cleared || changes.cleared;
    _writeError = result.error;
    qWarning().noquote() << "settings not saved to" << _filePath + QStringLiteral(":")
                         << result.error;
    return false;
}

QString PrefStore::lockProblem(const QLockFile& lock) const {
    const QString lockPath = QDir::toNativeSeparators(_filePath + QStringLiteral(".lock"));
    switch (lock.error()) {
    case QLockFile::LockFailedError:
        return QStringLiteral("another program instance holds the lock file %1").arg(lockPath);
    case QLockFile::PermissionError:
        return QStringLiteral("the lock file %1 cannot be created: permission denied")
            .arg(lockPath);
    default: {
        // QLockFile gives no reason; a full disk is the common one, and the disk itself tells.
        const QString problem = QStringLiteral("the lock file %1 cannot be written").arg(lockPath);
        const QStorageInfo disk(QFileInfo(_filePath).absolutePath());
        if (disk.isValid() && disk.bytesAvailable() == 0)
            return problem + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOSPC));
        return problem;
    }
    }
}

} // namespace velmar
