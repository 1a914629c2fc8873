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
// anything else, changes after the import started, before the import stores it, keeps that later
// change: the import leaves it out. The page that chose a file tells how its import ended
// (takeEnded); once that page has gone, the page built next does.
//
// Nothing here waits for a worker: an import whose file is still being read when the program ends
// is dropped with its settings unstored, and one being stored is stored whole. Until the user has
// read what an import's summary tells (told), the import is recorded in the settings store
// (SETTINGS_IMPORTS_UNTOLD): the first page of the next start tells the imports of a run that
// ended before their summaries were read, the files whose read had not ended included, in one
// summary (takeOfEarlierRun), and sends its box the bus parameters. The record keeps the latest
// MAX_UNTOLD imports and counts those it leaves out. The settings store must be initialised
// before an import starts or the ends are first taken. Use from the user-interface thread.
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
        // refused file and for one that was not read.
        QString cameBack;
        // Of a run of the program that has ended: `reading` and `changed` are gone, as the page
        // now built read every setting.
        bool ofEarlierRun = false;
        // The run ended before the file was read: nothing of it was stored (ofEarlierRun only).
        bool notRead = false;
    };

    // The imports of a run that ended before their summaries were read.
    struct EarlierRun {
        QList<Ended> imports;
        // How many imports of that run the record left out, the earliest.
        qsizetype leftOut = 0;
    };

    // The settings stored in one turn of the event loop.
    static constexpr qsizetype STORE_STEP = 4096;
    // The imports the record of those not told keeps, the latest.
    static constexpr qsizetype MAX_UNTOLD = 16;
    // The record's third text for an import whose file was not read.
    static constexpr auto NOT_READ = "not read";
    // The record's origin text of the entry that counts the imports it left out, which comes
    // first when there is one: "", LEFT_OUT and the count.
    static constexpr auto LEFT_OUT = "left out";

    explicit SettingsImports(QObject* parent = nullptr);
    ~SettingsImports() override;

    // Starts the import of `path`, chosen by `starter`; returns its id.
    quint64 start(const QString& path, Origin origin, const QObject* starter);
    // `starter` leaves (its page goes): its imports go on, and their ends are told by whoever
    // takes the ends nobody owns.
    void disown(const QObject* starter);
    // The earliest ended import of this run that `tells` picks (it sees each in order); nullopt
    // when it picks none.
    std::optional<Ended> takeEnded(const std::function<bool(const Ended&)>& tells);
    // The imports of a run that ended before their summaries were read, all at once, when `tells`
    // takes them; nullopt when it does not, and once they are taken.
    std::optional<EarlierRun> takeOfEarlierRun(const std::function<bool(const EarlierRun&)>& tells);
    // The user has read the summary that told `imports` (ids of taken ends): they are no longer
    // recorded.
    void told(const QList<quint64>& imports);
    // Stores whole, at once, every import whose file has been read, for the program ends before
    // the steps would, and records it for the next start; tells no page. Runs when the
    // application quits. An import still being read is dropped, and recorded as not read.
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
        // The settings store's change count when the import started: a later change of a
        // setting wins over the import.
        quint64 startedAt = 0;
        // How many of the reading's entries are stored.
        qsizetype stored = 0;
        QStringList changed;
        // The entries left as a later change made them.
        QStringList kept;
    };

    // What the record keeps of an import whose summary has not been read.
    struct Untold {
        quint64 id;
        QString path;
        Origin origin;
        // What came back; empty for a file that was not read.
        QString cameBack;
        bool ofEarlierRun;
    };

    void onRead(quint64 id, SettingsImportReading reading);
    // Stores the next step of the earliest import, if it has been read, and ends it once whole.
    void storeNext();
    void scheduleStore();
    // Stores up to `count` more entries of `import`; true once all are stored.
    static bool storeEntries(Running& import, qsizetype count);
    // Ends `import`, whose entries are all stored, or whose file was refused.
    void end(Running&& import);
    // Reads the record the run before left, once: its imports come before those of this run. A
    // record that is not whole tells nothing and goes.
    void takeUntoldOfEarlierRuns();
    // Records `_untold` in the settings store: the latest MAX_UNTOLD, and how many it leaves out.
    void recordUntold() const;

    std::deque<Running> _queue;
    // Ended, and not yet taken by a page.
    QList<Ended> _ended;
    // The imports of this run and of the earlier one whose summaries have not been read, in the
    // order they ended.
    QList<Untold> _untold;
    // The imports of the earlier run that its record left out; told with the others of that run.
    qsizetype _earlierLeftOut = 0;
    quint64 _nextId = 0;
    bool _storeScheduled = false;
    bool _untoldTaken = false;
    bool _earlierRunTaken = false;
};

} // namespace velmar
