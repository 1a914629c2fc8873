#pragma once

#include "shell/pref_values.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

class QLockFile;

namespace velmar {

// Identifies one version of a file on disk: a write through a temporary file and a rename gives a
// new inode, an edit in place a new time or size.
struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The key-value store beneath PrefService: values in memory, mirrored in one JSON object file.
//
// Setters change memory only; flush() writes the file, under a lock file against other program
// instances (the main window and secondary windows) sharing it. Each instance keeps its own values:
// keys another instance wrote reach the file but never this instance's memory. A flush re-reads
// the file only when it changed on disk since this instance last read or wrote it, and applies
// just the keys this instance changed, so another instance's newer values survive. A file removed
// or replaced meanwhile never takes away a key this instance holds.
//
// A flush can also run in three steps, so that the file is written on another thread while the
// values go on changing: takeChanges() and finishWrite() on the store's thread, writeChanges()
// in between on any thread. Not thread-safe otherwise: while writeChanges() runs, the store's
// thread calls neither load(), flush() nor another writeChanges().
class PrefStore {
public:
    using Json = nlohmann::ordered_json;

    // A file nested deeper than this is not a settings file.
    static constexpr int maxNestingDepth = PrefValues::maxNestingDepth;

    explicit PrefStore(QString filePath);

    // Reads the file. A file that cannot be parsed is renamed to "<name>.corrupt" and the store
    // starts empty; the returned text then tells the user what happened.
    std::optional<QString> load();

    const Json* find(const QString& key) const;
    QStringList keys() const;
    // The keys whose value `holds(key, value)` holds, in order.
    template <typename Predicate> QStringList keysWhere(Predicate&& holds) const {
        return _values.keysWhere(std::forward<Predicate>(holds));
    }

    void set(const QString& key, Json value);
    void remove(const QString& key);
    // Drops the value from memory without a change to write: the file keeps it until the key is
    // set or removed (a value this version cannot read, which another version may have written).
    void setAside(const QString& key);
    // Drops every value; the next flush writes only what is set after it (the application reset).
    void clear();

    bool hasPendingChanges() const { return _cleared || !_changedKeys.empty(); }

    // Writes the changes since the last successful flush, if any; false when the file could not
    // be written (the values stay in memory and the next flush tries again). Every failure is
    // logged.
    bool flush();
    // Why the last flush failed; empty after one that succeeded.
    const QString& writeError() const { return _writeError; }

    // What a flush writes, taken out of the store: its changes count as written until
    // finishWrite() learns otherwise.
    struct Changes {
        bool cleared = false;
        // In the order of their first change; a key without a value was removed.
        std::vector<std::pair<std::string, std::optional<Json>>> keys;
        // All the values held, for the keys a file replaced meanwhile lacks.
        PrefValues held;
    };
    struct WriteResult {
        bool written = false;
        QString error; // why not
    };
    // The changes since the last flush; nullopt when there are none.
    std::optional<Changes> takeChanges();
    // Writes `changes` as flush() would.
    WriteResult writeChanges(const Changes& changes);
    // Takes the result of writing `changes`: when they were not written they are pending again,
    // before those made since. The result's `written`.
    bool finishWrite(const Changes& changes, const WriteResult& result);

    const QString& filePath() const { return _filePath; }

private:
    struct FileContent {
        std::optional<PrefValues> values; // nullopt: unreadable, see error
        FileStamp stamp;
        QString error;
    };
    FileContent readFile() const;
    // Renames an unreadable file to "<name>.corrupt"; the text for the user.
    QString keepAside(const QString& error) const;
    // What the file holds now, merged with `held`, what this instance holds, and what it wrote
    // before.
    PrefValues currentFileValues(const PrefValues& held);
    QString lockProblem(const QLockFile& lock) const;
    void markChanged(std::string key);

    const QString _filePath;

    // Of the store's thread.
    PrefValues _values;
    // Keys set or removed since the last flush, in the order of their first change (new keys
    // reach the file in that order); the value is in _values, or absent there.
    std::vector<std::string> _changedKeys;
    std::unordered_set<std::string> _changedKeySet;
    bool _cleared = false;
    QString _writeError;

    // Of the thread that writes: the file as this instance last read or wrote it, and that
    // version's stamp.
    PrefValues _fileValues;
    FileStamp _fileStamp;
};

} // namespace velmar
