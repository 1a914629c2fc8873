#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>

namespace velmar {

class PrefStore;
class TimerSource;

// Thrown by every operation but init() before the store has been initialised.
class PrefNotInitializedError : public std::logic_error {
public:
    PrefNotInitializedError();
};

// The one settings store of a program instance: typed getters and setters by key over values kept
// in memory and mirrored in one JSON file. Every subsystem reads and writes its keys through it.
//
// Every stored setting is read as the type the settings table gives it (setting_types.h). A
// value of another type reads as unset, so that its reader falls back to its default: init() sets
// aside such values found in the file (the file keeps them until the setting is written again), and
// a typed getter that meets one anyway returns nothing. Each is logged once. No read throws.
//
// A setter changes memory at once and returns; the file is written by one write for a whole burst
// of changes, started writeDelay after the first of them on a thread of its own (the writes keep
// their order, and waiting for the disk never stops the window), and at exit. Code that starts
// another program instance on the same file (a secondary window) calls flush() first, so that the
// new instance reads every value. Single-threaded: use it from the user-interface thread only.
class PrefService {
public:
    static constexpr std::chrono::milliseconds writeDelay{100};

    // Binds the store to the settings file (the per-user default when no path is given) and loads
    // it. True on the first call, false on every later one, which changes nothing.
    static bool init(const QString& filePath = defaultFilePath());
    // The same with the timers that delay the writes (tests hand in a manual source).
    static bool init(const QString& filePath, TimerSource& timers);
    static QString defaultFilePath();

    // Writes the pending changes now, after a write under way; false when the file could not be
    // written (they stay pending). Runs by itself when the application quits; does nothing before
    // init().
    static bool flush();
    // Waits for the writes under way, if any, and takes their results as the event loop does
    // when they end: whoever reads the file next finds what they wrote.
    static void awaitWrite();

    // Tells `listener` of a failed write once per run of failures: at the first failure after
    // init() or after a write that succeeded, with a text for the user that names the file and
    // the reason. One listener at a time; an empty one removes it.
    static void setWriteFailureListener(std::function<void(const QString& notice)> listener);
    // For the user while changes wait that the file could not take (the last write failed):
    // names the file and the reason; nullopt when everything is written (or nothing was opened).
    static std::optional<QString> unwrittenNotice();

    // Set when init() found a settings file it could not read; the file was kept aside and the
    // program runs with defaults. The text is meant for the user.
    static std::optional<QString> startupProblem();

    // The typed getters: the stored value, or nothing when the key is unset or holds a value of
    // another type.
    static std::optional<QString> getString(const QString& key);
    static std::optional<qint64> getInt(const QString& key);
    // A whole number is read as a real one.
    static std::optional<double> getDouble(const QString& key);
    // A key starting with "!" reads the bool stored under the rest of the key and negates it.
    static std::optional<bool> getBool(const QString& key);
    static std::optional<QStringList> getStringList(const QString& key);
    // Any stored value (bool, qlonglong, double, QString or QStringList); invalid when absent.
    static QVariant get(const QString& key);
    static QStringList getKeys();

    static void setString(const QString& key, const QString& value);
    static void setBool(const QString& key, bool value);
    static void setInt(const QString& key, qint64 value);
    static void setDouble(const QString& key, double value);
    static void setStringList(const QString& key, const QStringList& value);
    // Writes every entry in order by the type it holds: bool, double, integer, text or list of
    // texts. Entries of any other type (maps, null, lists of variants) are not written.
    static void setDefaultValues(const QList<std::pair<QString, QVariant>>& values);

    // How many changes the store has taken (each set of a key to another value than it holds,
    // each removal of a key it holds, each clear): a later change has a larger count.
    static quint64 changeCount();
    // What setValuesUnchangedSince() did with the keys it was given.
    struct UnchangedSince {
        // Those whose stored value it changed.
        QStringList changed;
        // Those that a later change set or removed, which it left as they are.
        QStringList kept;
    };
    // Writes the entries as setDefaultValues() does, but none whose key was set or removed after
    // `changeCount` (a changeCount() taken earlier), nor any when all keys were cleared since: the
    // later change is kept. These writes count as no change, so that of two such writes of a key,
    // each given a count taken before either, the later one wins.
    static UnchangedSince
    setValuesUnchangedSince(std::span<const std::pair<QString, QVariant>> values,
                            quint64 changeCount);

    // Removal of one key and clearing of all keys, for the application reset.
    static void remove(const QString& key);
    static void clear();

    // Tells `listener` of each typed read or write of a key by another type than the settings
    // table gives it, and of a key the table does not know: such a reader would read every value
    // the import and the start let through as unset. One listener at a time; an empty one removes
    // it. Tests and fuzz targets fail on it.
    static void setTypeCheckListener(std::function<void(const QString& problem)> listener);

    // Subscribers to theme changes, run by notify() in order of registration.
    static void onNotify(std::function<void()> callback);
    static void notify();
    static void onNotifyRemove();

    // Writes what is pending, as at exit, and drops the bound store so that a test can initialise
    // a fresh one.
    static void resetForTesting();

private:
    static PrefStore& store();
};

} // namespace velmar
