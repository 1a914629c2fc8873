#pragma once

#include "shell/job_before_close.h"
#include "trace/held_record_counts.h"
#include "trace/isolate_load_data.h"
#include "trace/isolate_search_for_data.h"
#include "trace/listed_chunks.h"
#include "trace/trace_chunk_store.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace velmar {

// What the trace has recorded and what became of it, for as long as the program runs: the store
// of the records, the loaded file shown (its name, and where its records went), the trace file
// being saved and the one being loaded. It is kept above the page, so that a rebuilt page goes on
// with it: a save or a load the user started ends in a written file, a shown file or a told
// failure whatever happens to the page or the window (the window's close waits for a save:
// JobBeforeClose), and a shown file is still shown, and counted.
//
// One save at a time: Save All lends the stored chunks to the writer, and once the file is written
// they leave the store; a save of the view writes copies and leaves the store as it is. One load at
// a time: the file is read and packed apart from the window, under the store's limit, and its
// chunks replace the records held once it is read. What a job that ended has to tell waits until
// the sheet that started it takes it (takeEndedSave, takeEndedLoad), or, once that sheet is gone,
// the next one.
//
// Single-threaded: lives on the user-interface thread; the writer gets its chunks lent, the reader
// a path.
class TraceRecording : public QObject, public JobBeforeClose {
    Q_OBJECT
public:
    explicit TraceRecording(QObject* parent = nullptr);
    // Waits for a file being written: the program does not end in the middle of it.
    ~TraceRecording() override;

    TraceChunkStore& store() { return _store; }
    const TraceChunkStore& store() const { return _store; }

    // --- loading ---

    bool loading() const { return _reader.running(); }
    // Reads the trace file at `path` apart from the window; once it is read, its records replace
    // those held (fileLoaded). `dictionaryMessageIdsIdsString`: the bus model's identifier texts,
    // for the message index. `failureText`: what the notice of a file that cannot be read says.
    // `starter`: the sheet that tells how the load ended. A load started meanwhile replaces it.
    void loadFile(const QString& path, const QStringList& dictionaryMessageIdsIdsString,
                  const QString& failureText, const QObject* starter);
    // The records of `file`, named `fileName`, replace those held, and it is shown (fileLoaded).
    void takeFile(LoadedTraceFile& file, const QString& fileName);
    // How the load that ended went: read or not, and the line that refused the file or was left
    // out, for the user.
    struct EndedLoad {
        QString path;
        bool read = false;
        QString damagedLine;
        QString failureText;
    };
    // For `claimant`: the sheet that started the load, or, once that one is gone, any. Given once.
    std::optional<EndedLoad> takeEndedLoad(const QObject* claimant);

    // --- the loaded file shown ---

    // While a loaded file is shown (paused since its load, until the trace runs again).
    bool showsLoadedFile() const { return _shownFile.has_value(); }
    // The name of the file loaded last, whose records the store may still hold after it was
    // shown; empty for a file whose name is not known.
    const QString& loadedFileName() const { return _loadedFileName; }
    // Its identifier keys in the order they first come (at most IDENTIFIERS_KEPT + 1).
    const QStringList& loadedIdentifierKeys() const { return _loadedIdentifierKeys; }
    // The trace runs again: no file is shown, and the latest save is no longer named.
    void traceRuns();
    // Live chunks have pushed out `count` records of a loaded file: of the shown file, true when
    // they are its first, and of a file lent to the save being written, counted for the save.
    bool notePushedOut(qint64 count);

    // What a new memory limit dropped that no save is writing: records of the shown file, and
    // live records that no save has written either.
    struct Dropped {
        qint64 fileRecords = 0;
        qint64 unsavedLive = 0;
        bool any() const { return fileRecords > 0 || unsavedLive > 0; }
    };
    // Applies the limit `bytes` to the store, unless it has that limit already; the shown file's
    // counts tell what it dropped.
    Dropped setMemoryLimit(qint64 bytes);

    // How many stored chunks, from the oldest, belong to what is browsed: every one, or only the
    // shown file's.
    qsizetype browsableChunkCount() const;
    // The records held, lent to a job: the stored chunks, then a copy of the chunk being filled;
    // while a file is shown, only its chunks.
    ChunkLease heldChunks() const;
    // How many records heldChunks() holds.
    qsizetype heldRecordCount() const;
    // Whether the store holds live records that no save has written (loaded files are on disk).
    bool holdsUnsavedRecords() const { return _store.liveRecordCount() > 0; }
    // The held records by kind, with the shown file's counts and the saves'.
    HeldRecordCounts heldCounts() const;
    // Whether the records of the rows listed are lost: held neither by the store nor in a file
    // that a save wrote or is writing.
    ListedChunks::Lost lostOf(const ListedChunks& listed) const;

    // --- saving ---

    bool saving() const { return _writer.running(); }
    // The name of the file being written; empty when none is.
    QString fileBeingSaved() const { return _saveInFlight ? _saveInFlight->fileName : QString(); }
    // Save All to `filePath`: the stored chunks are lent to the writer, and leave the store once
    // the file is written. `starter`: the sheet that reports the result.
    void saveAll(const QString& filePath, bool isLin, const QObject* starter);
    // A save of `rows` (copies of their own) to `filePath`: the store keeps its records.
    void saveRows(const QString& filePath, bool isLin, ChunkLease rows, const QObject* starter);
    // What a save that was not written leaves lost: the records lent to it that the memory limit
    // dropped while it wrote them, live ones and those of the shown file (`fileName`), and the live
    // ones a loaded file replaced meanwhile.
    struct LostWithSave {
        qint64 liveDropped = 0;
        qint64 fileDropped = 0;
        QString fileName;
        qint64 liveReplaced = 0;
    };
    struct EndedSave {
        TraceWriteResult result;
        LostWithSave lost;
        QPointer<const QObject> starter;
    };
    // The save that ended, for `claimant`: the sheet that started it, or, once that one is gone,
    // any. Given once.
    std::optional<EndedSave> takeEndedSave(const QObject* claimant);

    // The bookkeeping of a Save All, apart from its writer. Lends every stored chunk to the save
    // of `fileName`; what the memory limit drops of them while the file is written is in the file
    // once it is, and is counted as saved then.
    ChunkLease lendChunksToSave(const QString& fileName);
    // The save's file is written: the chunks lent to it leave the store.
    void saveWritten();
    // The save's file is not written: its chunks stay held, and those dropped meanwhile are lost.
    LostWithSave saveNotWritten();

    // JobBeforeClose: the save being written.
    bool jobRunning() const override { return saving(); }
    QString closingText() const override;
    void whenJobEnded(QObject* context, std::function<void(bool succeeded)> ended) override;
    // The save ends as a failed one (no file under its name), unless it was written meanwhile.
    QString abandonJob() override;

signals:
    void saveStarted();
    // The save ended, written or not; the store and the counts tell what it did.
    void saveEnded(bool written);
    // A file's records replace those held: it is shown, and the limit left out `leftOut` of them.
    void fileLoaded(qint64 leftOut);
    // The load ended, the file read (after fileLoaded) or not.
    void loadEnded();

private:
    void startWriting(const QString& filePath, bool isLin, ChunkLease chunks,
                      const QObject* starter);
    void onWritten(const TraceWriteResult& result);
    void onRead(const std::shared_ptr<LoadedTraceFile>& file, const QString& damagedLine);
    // The live records lent to the save being written that the store still holds.
    qint64 liveBeingSaved() const;
    // Whether the Save All being written was lent a loaded file's records: those that leave the
    // store until it ends are its, whether the file is still shown or the trace runs again.
    bool fileLentToSave() const { return _saveInFlight && _saveInFlight->fileRecords > 0; }

    TraceChunkStore _store;

    QString _loadedFileName;
    QStringList _loadedIdentifierKeys;
    struct ShownFile {
        // The id of the chunk after its records.
        quint64 end = 0;
        // Of its records: those the limit left out at its load, those live frames pushed out
        // since, those a lowered limit dropped, and those a Save All wrote (to `savedTo`).
        qint64 leftOutAtLoad = 0;
        qint64 pushedOutByLive = 0;
        qint64 droppedByLimit = 0;
        qint64 savedFromFile = 0;
        QString savedTo;
    };
    std::optional<ShownFile> _shownFile;
    // The live records the latest Save All wrote, and the name of its file; until the trace runs
    // again or a file is loaded.
    qint64 _liveSaved = 0;
    QString _liveSavedTo;

    // The save being written.
    struct SaveInFlight {
        QString fileName;
        qint64 records = 0;
        // A Save All: the ids of the chunks lent to it (from `firstId` up to `endId`), their
        // records of the shown file and live ones, and, of the file's, how many the limit has
        // pushed out or dropped since.
        bool all = false;
        quint64 firstId = 0;
        quint64 endId = 0;
        qint64 fileRecords = 0;
        qint64 liveRecords = 0;
        qint64 filePushedOut = 0;
        qint64 fileDropped = 0;
        // The store's count of live records dropped when the chunks were lent, and of the lent
        // ones, those a loaded file replaced.
        qint64 liveDroppedBefore = 0;
        qint64 liveReplaced = 0;
        // Whether the line names the save once it is written: not after a load or a run.
        bool named = true;
        QPointer<const QObject> starter;
    };
    std::optional<SaveInFlight> _saveInFlight;
    WrittenChunks _writtenChunks;
    IsolateSearchForData _writer;

    std::optional<EndedSave> _endedSave;

    IsolateLoadData _reader;
    // The load being read.
    struct LoadInFlight {
        QString path;
        QString failureText;
        QPointer<const QObject> starter;
    };
    std::optional<LoadInFlight> _loadInFlight;
    std::optional<EndedLoad> _endedLoad;
    QPointer<const QObject> _endedLoadStarter;
};

} // namespace velmar
