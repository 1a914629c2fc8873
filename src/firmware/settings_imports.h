#pragma once

#include "firmware/settings_import_reading.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

namespace velmar {

// The settings imports the user chose, from the choice to the settings stored: a job that outlives
// the page it was chosen on, as a trace file being saved does. Each file is read on a worker and
// its settings stored on this object's thread, in the order the files were chosen (of two imports
// the one chosen last wins), a few thousand settings per turn of the event loop, so that the
// window never waits, neither for a read nor for a large store. A setting that the user, or
// anything else, sets or removes after the file was read, before the import stores it, keeps
// that later change: the import leaves it out. The page that chose a file tells how its import
// ended (takeEnded); once that page has gone, the page built next does.
//
// Nothing here waits for a worker: an import whose file is still being read when the program ends
// is dropped with its settings unstored, and one being stored is stored whole. The imports whose
// settings are stored and that no page has told are recorded in the settings store
// (SETTINGS_IMPORTS_UNTOLD) until one is: an import stored as the program ends, or told by no
// page before it ends, is told by the first page of the next start, which sends its box the bus
// parameters. The settings store must be initialised before the ends are first taken or an import
// is stored. Use from the user-interface thread.
class SettingsImports : public QObject {
    Q_OBJECT
public:
    enum class Origin { Menu, DroppedFile };

    // An import that has ended: its file was refused, or what it takes is stored.
    struct Ended {
        quint64 id;
        QString path;
        Origin origin;
        SettingsImportReading reading;
        // The keys whose stored value the import changed.
        QStringList changed;
        // Whoever chose the file; null once it has left (disown).
        const QObject* starter;
        // What came back, as the summary says it (settings_import_summary::cameBack); empty for a
        // refused file.
        QString cameBack;
        // Stored by a run of the program that has ended: `reading` and `changed` are gone, as
        // the page now built read every setting.
        bool ofEarlierRun = false;
    };

    // The settings stored in one turn of the event loop.
    static constexpr qsizetype STORE_STEP = 4096;
    // The imports the record of those not told keeps, the latest.
    static constexpr qsizetype MAX_UNTOLD = 16;

    explicit SettingsImports(QObject* parent = nullptr);
    ~SettingsImports() override;

    // Starts the import of `path`, chosen by `starter`; returns its id.
    quint64 start(const QString& path, Origin origin, const QObject* starter);
    // `starter` leaves (its page goes): its imports go on, and their ends are told by whoever
    // takes the ends nobody owns.
    void disown(const QObject* starter);
    // The earliest ended import that `tells` picks (it sees each ended import in order); nullopt
    // when it picks none.
    std::optional<Ended> takeEnded(const std::function<bool(const Ended&)>& tells);
    // Stores whole, at once, every import whose file has been read, for the program ends before
    // the steps would, and records it for the next start; tells no page. Runs when the
    // application quits. An import still being read is dropped.
    void storeWhatWasRead();

signals:
    // An import has ended: takeEnded tells which.
    void ended();

private:
    struct Running {
        quint64 id;
        QString path;
        Origin origin;
        const QObject* starter;
        QFuture<SettingsImportReading> read;
        // Taken from `read` once it is told the read has ended.
        std::optional<SettingsImportReading> reading;
        // The settings store's change count when the reading was taken: a later change of a
        // setting wins over the import.
        quint64 readAt = 0;
        // How many of the reading's entries are stored.
        qsizetype stored = 0;
        QStringList changed;
        // The entries left as a later change made them.
        QStringList kept;
    };

    void onRead(quint64 id, SettingsImportReading reading);
    static void takeReading(Running& import, SettingsImportReading reading);
    // Stores the next step of the earliest import, if it has been read, and ends it once whole.
    void storeNext();
    void scheduleStore();
    // Stores up to `count` more entries of `import`; true once all are stored.
    static bool storeEntries(Running& import, qsizetype count);
    // Ends `import`, whose entries are all stored, or whose file was refused.
    void end(Running&& import);
    // The ended imports recorded in the settings store as not told, before those of this run.
    void takeUntoldOfEarlierRuns();
    // Records the ended imports whose settings are stored in the settings store.
    void recordUntold() const;

    std::deque<Running> _queue;
    QList<Ended> _ended;
    quint64 _nextId = 0;
    bool _storeScheduled = false;
    bool _untoldTaken = false;
};

} // namespace velmar
