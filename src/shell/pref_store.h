#pragma once

#include "shell/pref_changes.h"
#include "shell/pref_values.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <unordered_map>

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
// the file only when it changed on disk since this instance last read or wrote it, or after a
// write that failed, and applies just the keys this instance changed, so another instance's newer
// values survive. A file removed or replaced meanwhile never takes away a key this instance holds.
//
// A flush can also run in three steps, so that the file is written on another thread while the
// values go on changing: takeChanges() and finishWrite() on the store's thread, writeChanges()
// in between on any thread. Not thread-safe otherwise: while writeChanges() runs, the store's
// thread calls neither load(), flush() nor another writeChanges(). The store's thread pays for a
// write nothing that grows with the keys held, nor with those changed: it hands over its changes
// whole, their values shared, and the thread that writes keeps its own copy of what this instance
// holds, brought up to date by each write.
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
    // How many times a key's value was changed (set to another value, or removed), or all were
    // cleared, since the store was made: where a change lies in their order. A set to the value
    // held, or a removal of a key not held, is no change.
    quint64 changeCount() const { return _changeCount; }
    // What setUnlessChangedSince() did.
    enum class Outcome { Changed, Unchanged, Kept };
    // Sets `key` unless it was set or removed after `changeCount` (a changeCount() taken earlier),
    // or every key was cleared since: that later change is kept. This set counts as none: of two
    // such sets of a key, each given a count before either, the later one wins.
    Outcome setUnlessChangedSince(const QString& key, Json value, quint64 changeCount);
    // Makes room for `count` keys more, before a batch of set() calls.
    void reserve(std::size_t count);
    void remove(const QString& key);
    // Drops the value from memory without a change to write: the file keeps it until the key is
    // set or removed (a value this version cannot read, which another version may have written).
    void setAside(const QString& key);
    // Drops every value; the next flush writes only what is set after it (the application reset).
    void clear();

    bool hasPendingChanges() const { return _cleared || !_changes.empty(); }

    // Writes the changes since the last successful flush, if any; false when the file could not
    // be written (the values stay in memory and the next flush tries again). Every failure is
    // logged.
    bool flush();
    // Why the last flush failed; empty after one that succeeded.
    const QString& writeError() const { return _writeError; }

    // What a flush writes, taken out of the store: its changes count as written until
    // finishWrite() learns otherwise.
    struct Changes {
        bool cleared = false; // the values were cleared before these changes
        PrefChanges changes;
    };
    struct WriteResult {
        bool written = false;
        QString error; // why not
    };
    // The changes since the last flush, taken at a cost that does not grow with them; nullopt
    // when there are none. Each one taken is handed to writeChanges(), in the order taken.
    std::optional<Changes> takeChanges();
    // Writes `changes` as flush() would.
    WriteResult writeChanges(const Changes& changes);
    // Takes the result of writing `changes`: when they were not written they are pending again,
    // before those made since. The result's `written`.
    bool finishWrite(const Changes& changes, const WriteResult& result);

    const QString& filePath() const { return _filePath; }

private:
    struct FileContent {
        QByteArray text;
        std::optional<PrefValues> values; // nullopt: unreadable, see error
        FileStamp stamp;
        QString error;
    };
    FileContent readFile() const;
    // Renames an unreadable file to "<name>.corrupt"; the text for the user.
    QString keepAside(const QString& error) const;
    // Reads the values of the text load() read into _fileValues and _heldValues, once.
    void takeLoadedText();
    // Brings _fileValues to what the file holds now, when another instance or the user changed
    // it, merged with what this instance holds.
    void catchUpWithFile();
    QString lockProblem(const QLockFile& lock) const;
    // Drops `key` from memory as a change of `kind` (Remove or SetAside).
    void forget(std::string key, PrefChanges::Kind kind);
    // Records a change of `key`, which holds no change of this round in the values: it replaces
    // the key's change while the key was absent from them, if any. Where the change lies.
    std::size_t recordUnmarked(const std::string& key, PrefChanges::Kind kind,
                               PrefValues::Value value = nullptr);
    // Records `changes` again, as made now, without changing the values.
    void recordAgain(const PrefChanges& changes);
    // Stores `value` in the slot found for it and records the change.
    void setFound(const PrefValues::FoundSlot& found, Json value);

    const QString _filePath;

    // Of the store's thread.
    PrefValues _values;
    // The changes since the last ones taken, in the order of each key's first change (new keys
    // reach the file in that order). A key the values hold finds its change through its slot,
    // marked in the round of these changes; a key they lack (removed, set aside) through
    // _absentChanges. A new round starts with every take.
    PrefChanges _changes;
    std::unordered_map<std::string, std::size_t> _absentChanges;
    quint64 _round = 1;
    bool _cleared = false;
    quint64 _changeCount = 0;
    // When each key removed was last removed, and when all were last cleared (changeCount()).
    std::unordered_map<std::string, quint64> _removedAt;
    quint64 _clearedAt = 0;
    QString _writeError;

    // Of the thread that writes: the file as this instance last read or wrote it, and that
    // version's stamp; what this instance held when it took the last changes handed to
    // writeChanges(), for the keys a file replaced meanwhile lacks. Until the first write, the
    // text load() read stands for both: the store's thread reads only its own values from it.
    PrefValues _fileValues;
    FileStamp _fileStamp;
    PrefValues _heldValues;
    std::optional<QByteArray> _loadedText;
};

} // namespace velmar
