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

std::string_view textOf(const QByteArray& bytes) {
    return {bytes.constData(), std::size_t(bytes.size())};
}

FileStamp stampOfOpenFile(int handle) {
    struct stat status {};
    if (::fstat(handle, &status) != 0)
        return {};
    return stampOf(status);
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
    content.text = file.readAll();
    content.values = PrefValues::parse(textOf(content.text), &content.error);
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
    _fileValues = PrefValues();
    _heldValues = PrefValues();
    if (content.values) {
        _values = std::move(*content.values);
        // The thread that writes reads its own copies from the text, when it first needs them.
        _loadedText = std::move(content.text);
        _fileStamp = content.stamp;
        return std::nullopt;
    }
    _values = PrefValues();
    _loadedText.reset();
    _fileStamp = FileStamp();
    return keepAside(content.error);
}

void PrefStore::takeLoadedText() {
    if (!_loadedText)
        return;
    QString error;
    _fileValues = PrefValues::parse(textOf(*_loadedText), &error).value_or(PrefValues());
    _heldValues = _fileValues;
    _loadedText.reset();
}

const PrefStore::Json* PrefStore::find(const QString& key) const {
    return _values.find(utf8(key));
}

QStringList PrefStore::keys() const {
    return _values.keys();
}

void PrefStore::set(const QString& key, Json value) {
    const PrefValues::FoundSlot found = _values.slot(utf8(key));
    // A write of the value held (a page built again writes its defaults) changes no value: it
    // counts as no change.
    if (!found.slot.value || *found.slot.value != value)
        found.slot.setAt = ++_changeCount;
    setFound(found, std::move(value));
}

PrefStore::Outcome PrefStore::setUnlessChangedSince(const QString& key, Json value,
                                                    quint64 changeCount) {
    if (_clearedAt > changeCount)
        return Outcome::Kept;
    std::string name = utf8(key);
    if (!_removedAt.empty()) {
        const auto removed = _removedAt.find(name);
        if (removed != _removedAt.end() && removed->second > changeCount)
            return Outcome::Kept;
    }
    const PrefValues::FoundSlot found = _values.slot(std::move(name));
    if (found.slot.value && found.slot.setAt > changeCount)
        return Outcome::Kept;
    const bool changed = !found.slot.value || *found.slot.value != value;
    setFound(found, std::move(value));
    return changed ? Outcome::Changed : Outcome::Unchanged;
}

void PrefStore::setFound(const PrefValues::FoundSlot& found, Json value) {
    auto shared = std::make_shared<const Json>(std::move(value));
    found.slot.value = shared;
    if (found.slot.changeRound == _round) {
        _changes.replace(found.slot.change, PrefChanges::Kind::Set, std::move(shared));
        return;
    }
    found.slot.changeRound = _round;
    found.slot.change = recordUnmarked(found.key, PrefChanges::Kind::Set, std::move(shared));
}

void PrefStore::reserve(std::size_t count) {
    _values.reserve(count);
    _changes.reserve(count);
}

void PrefStore::remove(const QString& key) {
    std::string name = utf8(key);
    // Removing a key that holds no value counts as no change.
    if (const PrefValues::Slot* slot = _values.findSlot(name); slot && slot->value)
        _removedAt[name] = ++_changeCount;
    forget(std::move(name), PrefChanges::Kind::Remove);
}

void PrefStore::setAside(const QString& key) {
    forget(utf8(key), PrefChanges::Kind::SetAside);
}

void PrefStore::forget(std::string key, PrefChanges::Kind kind) {
    std::optional<std::size_t> change;
    if (const PrefValues::Slot* slot = _values.findSlot(key)) {
        if (slot->changeRound == _round) {
            // A value set since the last write, no longer held: the file loses the key.
            change = slot->change;
            _changes.replace(*change, PrefChanges::Kind::Remove);
        }
        _values.erase(key);
    } else if (kind == PrefChanges::Kind::SetAside) {
        return; // nothing held
    }
    if (!change)
        change = recordUnmarked(key, kind);
    _absentChanges[std::move(key)] = *change;
}

std::size_t PrefStore::recordUnmarked(const std::string& key, PrefChanges::Kind kind,
                                      PrefValues::Value value) {
    const auto absent = _absentChanges.find(key);
    if (absent == _absentChanges.end())
        return _changes.append(kind, key, std::move(value));
    const std::size_t change = absent->second;
    _absentChanges.erase(absent);
    _changes.replace(change, kind, std::move(value));
    return change;
}

void PrefStore::recordAgain(const PrefChanges& changes) {
    changes.forEach(
        [this](PrefChanges::Kind kind, std::string_view key, const PrefValues::Value& value) {
            std::string name(key);
            PrefValues::Slot* slot = _values.findSlot(name);
            if (!slot) {
                const std::size_t change = recordUnmarked(name, kind, value);
                _absentChanges[std::move(name)] = change;
            } else if (slot->changeRound == _round) {
                _changes.replace(slot->change, kind, value);
            } else {
                slot->changeRound = _round;
                slot->change = recordUnmarked(name, kind, value);
            }
        });
}

void PrefStore::clear() {
    _clearedAt = ++_changeCount;
    _removedAt.clear();
    _values = PrefValues();
    _changes = PrefChanges();
    _absentChanges.clear();
    ++_round;
    _cleared = true;
}

void PrefStore::catchUpWithFile() {
    const FileStamp onDisk = stampOfPath(_filePath);
    // Unchanged since this instance read or wrote it; or removed, and what was last written
    // holds everything this instance had.
    if (onDisk == _fileStamp || !onDisk.exists)
        return;
    FileContent content = readFile();
    if (!content.values) {
        qWarning().noquote() << keepAside(content.error);
        return;
    }
    // Another instance wrote it, or it was replaced: keep what it holds now, and every key this
    // instance holds that it lacks.
    _fileValues = std::move(*content.values);
    _fileValues.addMissing(_heldValues);
}

bool PrefStore::flush() {
    const std::optional<Changes> changes = takeChanges();
    return !changes || finishWrite(*changes, writeChanges(*changes));
}

std::optional<PrefStore::Changes> PrefStore::takeChanges() {
    if (!hasPendingChanges())
        return std::nullopt;
    Changes changes{std::exchange(_cleared, false), std::exchange(_changes, {})};
    _absentChanges.clear();
    ++_round;
    return changes;
}

PrefStore::WriteResult PrefStore::writeChanges(const Changes& changes) {
    // What this instance holds with these changes, whether the file takes them or not (should it
    // not, they come again with the next write).
    takeLoadedText();
    if (changes.cleared)
        _heldValues = PrefValues();
    _heldValues.reserve(changes.changes.size());
    changes.changes.forEach(
        [this](PrefChanges::Kind kind, std::string_view key, const PrefValues::Value& value) {
            if (kind == PrefChanges::Kind::Set)
                _heldValues.set(std::string(key), value);
            else
                _heldValues.erase(std::string(key));
        });

    QDir().mkpath(QFileInfo(_filePath).absolutePath());
    QLockFile lock(_filePath + QStringLiteral(".lock"));
    if (!lock.tryLock(lockTimeoutMs))
        return {false, lockProblem(lock)};

    // The changes are applied to what the file holds in place, without a copy of it: should
    // the file not take them, it is read again at the next write.
    if (changes.cleared)
        _fileValues = PrefValues();
    else
        catchUpWithFile();
    _fileValues.reserve(changes.changes.size());
    changes.changes.forEach(
        [this](PrefChanges::Kind kind, std::string_view key, const PrefValues::Value& value) {
            if (kind == PrefChanges::Kind::Set)
                _fileValues.set(std::string(key), value);
            else if (kind == PrefChanges::Kind::Remove)
                _fileValues.erase(std::string(key));
        });

    const std::string text = _fileValues.toText();
    const FileReplaceResult result =
        replaceFileContent(_filePath, QByteArrayView(text.data(), qsizetype(text.size())),
                           QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    _fileStamp = result.written ? stampOfPath(_filePath) : FileStamp();
    if (!result.written)
        return {false, result.error};
    return {true, {}};
}

bool PrefStore::finishWrite(const Changes& changes, const WriteResult& result) {
    if (result.written) {
        _writeError.clear();
        return true;
    }
    // The file keeps what it held and the values stay in memory for the next write, the changes
    // of this one first; after a clear since, only those made after it.
    const PrefChanges since = std::exchange(_changes, {});
    _absentChanges.clear();
    ++_round;
    if (!_cleared) {
        _cleared = changes.cleared;
        recordAgain(changes.changes);
    }
    recordAgain(since);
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
