#pragma once

#include "shell/timer_source.h"
#include "trace/change_marker.h"
#include "trace/identifier_visibility.h"
#include "trace/listed_chunks.h"
#include "trace/live_frame.h"
#include "trace/loaded_trace_file.h"
#include "trace/trace_chunk_store.h"
#include "trace/trace_grid_rows.h"
#include "trace/trace_recording.h"

#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmar {

// The trace sheet's state: takes the live records of the frame dispatcher and the rows of loaded
// trace files, marks changed bytes of live records, keeps the records in chunks under a memory
// limit, routes them into fixed mode (one row per record key) or scroll mode (newest rows on top)
// and paces the grid's refreshes: once 500 ms of arrival time have summed up, or after 500 ms
// without a record.
//
// Use: connect the dispatcher's liveRecord to onLiveRecord and the trace-file loaders'
// bulkRecords to onBulkRecords; the grid view renders rowsForRefresh() whenever traceListUpdate
// is emitted. Time comes from the injected timer source and microsecond clock, so tests and
// benchmarks drive it without waiting.
//
// Single-threaded: lives on the user-interface thread; workers only get copies of chunks.
class BottomSheetDemoState : public QObject {
    Q_OBJECT

public:
    // Monotonic microseconds; by default the timer source's clock.
    using MicrosClock = std::function<qint64()>;

    static constexpr std::chrono::milliseconds SILENCE_TIMEOUT{500};
    static constexpr qint64 REFRESH_PERIOD_MS = 500;
    // Only the newest live rows wait for the grid, running or paused: the scroll-mode grid shows
    // at most 600 anyway, and the store keeps every record. A saturated bus thus costs the grid
    // no more rows per refresh than a quiet one.
    static constexpr qsizetype MAX_PENDING_ROWS = 1000;
    // The held records a new sheet lists in scroll mode: as many as the scroll-mode grid keeps.
    static constexpr qsizetype HELD_ROWS_SHOWN = 600;
    // How often the held counts are told again while records arrive.
    static constexpr std::chrono::milliseconds HELD_COUNTS_PACE{100};

    // `dictionaryMessageIdsIdsString`: the bus model's identifier keys in message-index order.
    // `recording`: the records and what became of them, kept by whoever outlives the sheet, so
    // that a rebuilt page goes on with what was recorded, and with the file shown, paused (null:
    // a recording of the sheet's own).
    explicit BottomSheetDemoState(QStringList dictionaryMessageIdsIdsString,
                                  TimerSource& timers = TimerSource::system(),
                                  MicrosClock clock = {}, QObject* parent = nullptr,
                                  std::shared_ptr<TraceRecording> recording = nullptr);

    // --- what the grid view renders ---
    bool fixedMode() const { return _fixedMode; }
    void setFixedMode(bool fixed);
    bool tracePaused() const { return _tracePaused; }
    // Pausing keeps storing live records; they wait in pendingRows() for the next run. A pause, a
    // run or a load: resets the display (displayReset).
    void setTracePaused(bool paused);
    bool timeStampMode() const { return _timeStampMode; }
    bool sheetCollapsed() const { return _sheetCollapsed; }
    // 0 running, 1 paused (the toolbar's pause or play icon).
    int runPauseIndex() const { return _runPauseIndex; }
    // The display mode saved at pausing, restored by running again.
    bool savedFixedMode() const { return _savedFixedMode; }
    void setSavedFixedMode(bool fixed) { _savedFixedMode = fixed; }

    // --- toolbar modes, each stored at once ---
    void toggleFixedMode();
    void toggleTimeStampMode();
    void toggleSheetCollapsed();

    // The rows of the next refresh: in fixed mode one per record key in order of first arrival
    // (marks on all data columns; while paused only those of shown identifiers); in scroll mode
    // displayRows() newest first, those of hidden identifiers left out unless `restart` (marks on
    // the hex data only).
    QList<trace_grid::Row> rowsForRefresh(bool restart, bool isLin) const;

    // The rows stay while the store moves on and drops chunks: records read from the store go in
    // as copies of their own (ownCopies), or they would keep the store's blocks they lie in.
    const TraceChunk& displayRows() const { return _displayRows; }
    void setDisplayRows(TraceChunk rows) { _displayRows = std::move(rows); }
    TraceChunk& displayRows() { return _displayRows; }
    // The first pending record alone becomes displayRows() and leaves pendingRows(); false when
    // none is pending (a mode switch while paused shows one waiting record this way).
    bool takeFirstPendingForDisplay();
    // Clear: empties the rows shown and resets the display (displayReset); stored chunks, pending
    // rows and change marks stay.
    void clearDisplay();
    // Fixed mode's row for the record's key becomes a copy of this record.
    void putFixedRow(const StoredRecordView& stored);
    // Lists the records the store held when the sheet was made, so that a rebuilt page shows the
    // recording of the page before it: scroll mode the newest HELD_ROWS_SHOWN at once, fixed mode
    // the newest record of each record key once a worker has found them (millions of records are
    // not read on this thread). Records of hidden identifiers stay out, as live ones do: call it
    // once the identifier filter is loaded. The worker's answer is dropped once the display has
    // been reset or the mode switched meanwhile: the user looks at other rows then.
    void showHeldRecords();
    const TraceChunk& pendingRows() const {
        dropOldPendingRows();
        return _pendingRows;
    }
    // Fixed mode: the newest record per record key, in order of first arrival.
    const TraceChunk& fixedRows() const { return _fixedRows; }

    // --- records ---
    TraceRecording& recording() { return *_recording; }
    const TraceChunkStore& chunkStore() const { return _store; }
    // The records held, lent to a job: the stored chunks, then a copy of the chunk being filled.
    // While a loaded file is shown, only its chunks: live ones stored meanwhile belong to the
    // recording.
    ChunkLease heldChunks() const { return _recording->heldChunks(); }
    // How many records heldChunks() holds.
    qsizetype heldRecordCount() const { return _recording->heldRecordCount(); }
    // The held records as last told (heldCountsChanged): whoever shows them shows the same.
    const HeldRecordCounts& heldCounts() const { return _heldCounts; }
    // Counts the held records now and tells so, e.g. before a question shows them.
    void publishHeldCounts();
    // How many stored chunks, from the oldest, browsing reaches: every one, or only the file's
    // while a loaded file is shown (until the trace runs again).
    qsizetype browsableChunkCount() const { return _recording->browsableChunkCount(); }
    bool showsLoadedFile() const { return _recording->showsLoadedFile(); }
    const QString& loadedFileName() const { return _recording->loadedFileName(); }
    // What the limit set when the sheet was made dropped of the shown file and of the live
    // records no save has written, told once: the sheet says so when it is shown.
    TraceRecording::Dropped takeDroppedByNewLimit() {
        return std::exchange(_droppedByNewLimit, {});
    }
    // Whose records the identifier filter shows, as isShown() judges them; identifiers without a
    // flag yet count as shown.
    IdentifierVisibility identifierVisibility();
    // Whether the records of some known identifier are hidden.
    bool identifierFilterHidesAny() const;
    // Whether the store holds live records (a loaded file's records are on disk already); saved
    // chunks have left the store.
    bool holdsUnsavedRecords() const { return _recording->holdsUnsavedRecords(); }
    // Whether the records of the rows listed are lost: held neither by the store nor in a file
    // that a save wrote or is writing.
    ListedChunks::Lost lostOf(const ListedChunks& listed) const {
        return _recording->lostOf(listed);
    }
    // The clock of the pacing, which the sheet's views use too.
    TimerSource& timers() const { return _timers; }
    // The position a save starts from (browsing stands after the saved chunks).
    void setChunkIndex(qsizetype index) { _store.setChunkIndex(index); }

    // --- identifier filter ---
    const QStringList& identifierKeys() const { return _dictionaryMessageIdsIdsStringApp; }
    const QStringList& filterFlags() const { return _filterFlags; }
    // Flags beyond the known identifier keys are dropped.
    void setFilterFlags(QStringList flags);
    // The flags the user stored, by identifier key: a key listed from now on, met live or in a
    // loaded file, gets its stored flag, one without a stored choice a "1". So an identifier that
    // left the list with the records replaced by a file comes back with the user's choice.
    void setStoredChoices(QHash<QString, QString> choices) { _storedChoices = std::move(choices); }
    // Appends "1" flags until every known identifier key has one.
    void padFilterFlags();
    bool noIdSelected() const { return _noIdSelected; }
    // Whether records of this identifier key are routed ("1" flag, or no entry once the list is
    // full).
    bool isShown(QByteArrayView identifierKey) const;

    // Shows the rows that the identifier filter has re-filtered: a refresh with the restart flag.
    void updateFiltereMessage() { emit traceListUpdate(true); }

public slots:
    // One record of the live record stream.
    void onLiveRecord(const velmar::TraceRecord& record);
    // One frame of the live frame stream.
    void onLiveFrame(const velmar::LiveFrame& frame);
    // One list of the bulk record stream: empty when a load starts (the loading overlay shows),
    // a single record of kind "stop" for a damaged file (the overlay goes, the records stay),
    // else the rows of a file, which replace the stored records. The rows come marked by the
    // reader (TraceFileReader), whose marks depend on the file alone. `fileName`: the file's
    // name, as the sheet tells it (empty: "loaded file").
    void onBulkRecords(const QList<velmar::StoredRecord>& records, const QString& fileName = {});
    // The sheet-size stream: a value above 0 opens the information area.
    void onSheetSize(const QVariant& size);
    // The sheet's end: the records of a store of its own go with it; a store kept above the
    // sheet keeps them for the next one. Resets the display (displayReset).
    void dispose();

signals:
    // The grid is to render rowsForRefresh(restart) (handle_trace_lisupdate).
    void traceListUpdate(bool restart);
    // The rows on show were cleared or replaced by a load, a pause or a run, or the sheet ended:
    // what a worker started before then would bring back rows the user no longer looks at.
    void displayReset();
    void loadingShown(bool shown);
    void columnFilterShown(bool shown);
    // New identifier keys were appended, each with the choice stored for it: once for all the
    // keys of a loaded file or of the held records shown; or a loaded file replaced the records
    // held, and the keys of those no longer held left.
    void identifierKeysChanged();
    void memoryFillChanged(double fill);
    // heldCounts() are told anew: at once after a load, a save, a pause or a run, and every
    // HELD_COUNTS_PACE while records arrive.
    void heldCountsChanged();
    // The memory limit kept only the newest records of the file just loaded: `leftOut` of its
    // records are not held.
    void loadedFileCut(qint64 leftOut);
    // Live frames stored behind the shown file have begun to push out its oldest records (told
    // once per file; heldCounts() count the further ones).
    void loadedFilePushedOut(qint64 pushedOut);
    // "ODHINFODATA": show the box information page.
    void boxInformationArrived();
    // "ODHINFODATANFCUID": time of day and UID of the last NFC report.
    void nfcProfileChanged(const QString& timeStamp, const QString& uid);
    void sheetCollapsedChanged(bool collapsed);

private:
    void initState();
    void onSilence();
    // The recording's store holds a file now (a load, or the bulk record stream): paused on its
    // first chunk, scroll mode.
    void showLoadedFile(qint64 leftOut);
    // The identifier list holds what is held now: the bus model's keys, the keys of the file the
    // recording shows, and those of the rows the sheet keeps apart from the store (the pending
    // and the fixed rows). Keys of records the file replaced leave; each key beyond the bus
    // model's gets its stored choice.
    void listHeldIdentifiers();
    void armSilenceCheck(std::chrono::milliseconds delay);
    // The microseconds since the previous live record or frame, which now arrives.
    qint64 noteArrival();
    void takeTraceRecord(const TraceRecord& record, qint64 elapsedMicros);
    // Stores and routes a marked record with record key `recordKey` whose delta time has the
    // millisecond part `deltaMillis` (0 when unreadable), which the caller has at hand.
    void takeRecord(const StoredRecord& stored, QByteArrayView recordKey, int deltaMillis,
                    qint64 elapsedMicros);
    void routeFixed(const StoredRecord& stored, QByteArrayView recordKey, int deltaMillis);
    // putFixedRow() for a record whose record key the caller has at hand.
    void putFixedRow(const StoredRecordView& stored, QByteArrayView recordKey);
    // The newest held record of each record key becomes its fixed row, unless a live one came.
    void showHeldFixedRows(const TraceChunk& newestPerKey);
    // Drops the answer of showHeldRecords()' worker, if it is still due.
    void dropHeldRowsSearch();
    void resetDisplay();
    void clearFixedRows();
    // The identifier key's position among the known ones, appended with its stored choice if
    // new; -1 once IDENTIFIERS_KEPT keys are listed (the key is then shown without an entry).
    qsizetype appendIdentifierIfNew(QByteArrayView identifierKey);
    // The same without telling: whoever lists many keys tells once, as each telling costs the
    // toolbar a pass over every flag.
    qsizetype listIdentifier(QByteArrayView identifierKey);
    // Tells of the keys listed since the list held `listedBefore`, if any.
    void tellIdentifiersListedSince(qsizetype listedBefore);
    // Fixed mode keeps IDENTIFIERS_KEPT rows at most: the rows updated longest ago make room, so
    // a flood of new keys cannot push out the keys that keep sending.
    void dropLeastRecentFixedRows();
    bool isShownAt(qsizetype identifierPosition) const;
    // Whether the records of an identifier the list does not hold are shown.
    bool showsUnlisted() const { return _identifierListFull; }
    void refreshPending();
    void appendPendingRow(const StoredRecord& stored);
    // Bounds the pending rows to MAX_PENDING_ROWS, dropping the oldest.
    void dropOldPendingRows() const;
    void storeChunkChanged();
    // The live intake has stored a chunk; the store held `loadedBefore` records of loaded files
    // before.
    void chunkStored(qint64 loadedBefore);
    // Tells the held counts again once HELD_COUNTS_PACE has passed.
    void heldCountsDue();
    // `count` of the shown file's records have just been pushed out by a live chunk.
    void notePushedOut(qint64 count);
    qsizetype positionOf(QByteArrayView identifierKey) const;

    TimerSource& _timers;
    MicrosClock _clock;

    QStringList _dictionaryMessageIdsIdsStringApp;
    // The leading keys of the list that come from the bus model; they always stay.
    qsizetype _databaseIdCount = 0;
    QHash<QByteArray, qsizetype> _identifierPositions;
    mutable std::string _identifierScratch;
    QStringList _filterFlags;
    QHash<QString, QString> _storedChoices;
    bool _noIdSelected = false;
    bool _identifierListFull = false;

    ChangeMarker _marker;
    StoredRecordBuilder _recordBuilder;
    StoredRecordBuilder _fixedRowBuilder{0};
    bool _recordsHeldAbove;
    std::shared_ptr<TraceRecording> _recording;
    TraceChunkStore& _store;
    TraceRecording::Dropped _droppedByNewLimit;
    TraceChunk _fixedRows;
    QHash<QByteArray, qsizetype> _fixedRowPositions;
    // Parallel to _fixedRows: when each row was last updated, on a counter of updates.
    QList<quint64> _fixedRowUpdates;
    quint64 _fixedRowUpdateCount = 0;
    // Up to twice MAX_PENDING_ROWS between the reads that bound it, so that the oldest rows are
    // dropped a thousand at a time rather than one per frame.
    mutable TraceChunk _pendingRows;
    // Copies of their own, or the live rows of a refresh: those come from the intake's blocks, not
    // the store's, and are the newest of one refresh period, so they keep a block or two of it.
    TraceChunk _displayRows;
    // The worker finding fixed mode's held rows, while its answer is due.
    QPointer<QFutureWatcher<TraceChunk>> _heldRowsSearch;

    qint64 _microsSinceRefresh = -1000;
    qint64 _lastDeliveryMicros = 0;
    qint64 _lastRecordMicros = 0;
    bool _silenceCheckArmed = false;
    bool _silenceReported = false;
    HeldRecordCounts _heldCounts;
    // Records arrived since the counts were last told; the pace's timer is running.
    bool _heldCountsDue = false;
    bool _heldCountsTimerArmed = false;

    bool _fixedMode = false;
    bool _savedFixedMode = false;
    bool _tracePaused = false;
    int _runPauseIndex = 0;
    bool _timeStampMode = false;
    bool _sheetCollapsed = false;
};

} // namespace velmar
