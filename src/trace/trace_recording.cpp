#include "trace/trace_recording.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>

namespace velmar {

TraceRecording::TraceRecording(QObject* parent) : QObject(parent) {
    connect(&_writer, &IsolateSearchForData::finished, this, &TraceRecording::onWritten);
    connect(&_reader, &IsolateLoadData::finished, this, &TraceRecording::onRead);
}

TraceRecording::~TraceRecording() {
    _writer.waitForWrite();
}

// --- loading ---

void TraceRecording::loadFile(const QString& path, const QStringList& dictionaryMessageIdsIdsString,
                              const QString& failureText, const QObject* starter) {
    _loadInFlight = LoadInFlight{path, failureText, starter};
    _reader.start(path, dictionaryMessageIdsIdsString, _store.memoryLimit());
}

void TraceRecording::onRead(const std::shared_ptr<LoadedTraceFile>& file,
                            const QString& damagedLine) {
    _reader.stop();
    const LoadInFlight load = *std::exchange(_loadInFlight, std::nullopt);
    if (file)
        takeFile(*file, QFileInfo(load.path).fileName());
    _endedLoad = EndedLoad{load.path, file != nullptr, damagedLine, load.failureText};
    _endedLoadStarter = load.starter;
    emit loadEnded();
}

std::optional<TraceRecording::EndedLoad> TraceRecording::takeEndedLoad(const QObject* claimant) {
    if (!_endedLoad || (_endedLoadStarter && _endedLoadStarter != claimant))
        return std::nullopt;
    return std::exchange(_endedLoad, std::nullopt);
}

void TraceRecording::takeFile(LoadedTraceFile& file, const QString& fileName) {
    if (_saveInFlight)
        _saveInFlight->liveReplaced += liveBeingSaved();
    _store.clear();
    // The chunks were packed where the file was read: taking them costs this thread about one
    // step per chunk.
    const qint64 leftOut = file.leftOut + _store.adoptChunks(std::move(file.chunks));
    _store.setChunkIndex(0);
    _loadedFileName = fileName;
    _loadedIdentifierKeys = std::move(file.identifierKeys);
    _shownFile = ShownFile{.end = _store.nextChunkId(), .leftOutAtLoad = leftOut};
    _liveSaved = 0;
    _liveSavedTo.clear();
    // A save still being written has none of this file's records, and is not named.
    if (_saveInFlight) {
        _saveInFlight->fileRecords = _saveInFlight->filePushedOut = _saveInFlight->fileDropped = 0;
        _saveInFlight->named = false;
    }
    emit fileLoaded(leftOut);
}

void TraceRecording::traceRuns() {
    _shownFile.reset();
    _liveSaved = 0;
    _liveSavedTo.clear();
    if (_saveInFlight)
        _saveInFlight->named = false;
}

bool TraceRecording::notePushedOut(qint64 count) {
    if (count <= 0)
        return false;
    // Lent to the save being written: in its file once it is, lost if it is not, also when the
    // trace runs again meanwhile.
    if (fileLentToSave())
        _saveInFlight->filePushedOut += count;
    if (!_shownFile)
        return false;
    const bool first = _shownFile->pushedOutByLive == 0;
    _shownFile->pushedOutByLive += count;
    return first;
}

TraceRecording::Dropped TraceRecording::setMemoryLimit(qint64 bytes) {
    // The limit a page built again sets is mostly the one the store has: it drops nothing. The
    // chunk being filled may lie over it until it is stored, and its excess goes then, pushed out.
    if (bytes == _store.memoryLimit())
        return {};
    const qint64 loadedBefore = _store.loadedRecordCount();
    const qint64 unsavedBefore = _store.liveRecordCount() - liveBeingSaved();
    _store.setMemoryLimit(bytes);
    Dropped dropped;
    dropped.unsavedLive =
        std::max<qint64>(0, unsavedBefore - (_store.liveRecordCount() - liveBeingSaved()));
    // While a file is shown, or lent to a Save All, every loaded record held is one of its; the
    // save was lent every one of them, and writes those dropped.
    const qint64 fileDropped = loadedBefore - _store.loadedRecordCount();
    if (fileLentToSave())
        _saveInFlight->fileDropped += fileDropped;
    else if (_shownFile)
        dropped.fileRecords = fileDropped;
    if (_shownFile)
        _shownFile->droppedByLimit += fileDropped;
    return dropped;
}

qsizetype TraceRecording::browsableChunkCount() const {
    const qsizetype count = _store.chunkCount();
    if (!_shownFile)
        return count;
    // The file's chunks come first; the oldest of them may have been dropped since.
    const quint64 firstId = _store.nextChunkId() - quint64(count);
    return qsizetype(
        std::min<quint64>(_shownFile->end - std::min(firstId, _shownFile->end), quint64(count)));
}

ChunkLease TraceRecording::heldChunks() const {
    if (_shownFile)
        return _store.lendChunks(0, browsableChunkCount());
    ChunkLease chunks = _store.lendChunks();
    if (!_store.fillingChunk().isEmpty())
        chunks.append(PackedChunk(_store.fillingChunk()));
    return chunks;
}

qsizetype TraceRecording::heldRecordCount() const {
    qsizetype count = _store.recordCount();
    if (!_shownFile)
        return count;
    // The live records stored since the file's: the chunk being filled and the chunks after the
    // file's.
    count -= _store.fillingChunk().size();
    for (qsizetype i = browsableChunkCount(); i < _store.chunkCount(); ++i)
        count -= _store.chunks()[size_t(i)].size();
    return count;
}

qint64 TraceRecording::liveBeingSaved() const {
    if (!_saveInFlight || !_saveInFlight->all)
        return 0;
    // Chunks go oldest first: the live records dropped since the loan were lent ones, until every
    // lent one has gone.
    const qint64 droppedSince = _store.liveRecordsDropped() - _saveInFlight->liveDroppedBefore;
    return std::max<qint64>(0, _saveInFlight->liveRecords - droppedSince);
}

HeldRecordCounts TraceRecording::heldCounts() const {
    HeldRecordCounts counts = _store.heldCounts();
    counts.live -= liveBeingSaved();
    counts.fileShown = showsLoadedFile();
    if (_shownFile) {
        counts.leftOutAtLoad = _shownFile->leftOutAtLoad;
        counts.pushedOutByLive = _shownFile->pushedOutByLive;
        counts.droppedByLimit = _shownFile->droppedByLimit;
        counts.savedFromFile = _shownFile->savedFromFile;
        counts.savedTo = _shownFile->savedTo;
    }
    counts.liveSaved = _liveSaved;
    counts.liveSavedTo = _liveSavedTo;
    if (_saveInFlight) {
        counts.beingSaved = _saveInFlight->records;
        counts.beingSavedFromFile = _saveInFlight->fileRecords;
        counts.beingSavedTo = _saveInFlight->fileName;
    }
    return counts;
}

ListedChunks::Lost TraceRecording::lostOf(const ListedChunks& listed) const {
    WrittenChunks written = _writtenChunks;
    if (_saveInFlight && _saveInFlight->all)
        written.add(_saveInFlight->firstId, _saveInFlight->endId);
    return listed.lostFrom(_store.nextChunkId() - quint64(_store.chunkCount()), written);
}

// --- saving ---

void TraceRecording::saveAll(const QString& filePath, bool isLin, const QObject* starter) {
    ChunkLease chunks = lendChunksToSave(QFileInfo(filePath).fileName());
    startWriting(filePath, isLin, std::move(chunks), starter);
}

void TraceRecording::saveRows(const QString& filePath, bool isLin, ChunkLease rows,
                              const QObject* starter) {
    SaveInFlight save;
    save.fileName = QFileInfo(filePath).fileName();
    save.records = rows.recordCount();
    _saveInFlight = save;
    startWriting(filePath, isLin, std::move(rows), starter);
}

void TraceRecording::startWriting(const QString& filePath, bool isLin, ChunkLease chunks,
                                  const QObject* starter) {
    _saveInFlight->starter = starter;
    _writer.start(filePath, isLin, std::move(chunks));
    emit saveStarted();
}

ChunkLease TraceRecording::lendChunksToSave(const QString& fileName) {
    ChunkLease chunks = _store.lendChunks();
    const qint64 loaded = _store.loadedRecordCount();
    SaveInFlight save;
    save.fileName = fileName;
    save.records = chunks.recordCount();
    save.all = true;
    save.endId = _store.nextChunkId();
    save.firstId = save.endId - quint64(_store.chunkCount());
    save.fileRecords = showsLoadedFile() ? loaded : 0;
    save.liveRecords = save.records - loaded;
    save.liveDroppedBefore = _store.liveRecordsDropped();
    _saveInFlight = save;
    return chunks;
}

void TraceRecording::saveWritten() {
    if (!_saveInFlight)
        return;
    const SaveInFlight save = *std::exchange(_saveInFlight, std::nullopt);
    if (!save.all)
        return;
    _store.removeBefore(save.endId);
    _writtenChunks.add(save.firstId, save.endId);
    if (_shownFile && save.fileRecords > 0) {
        _shownFile->savedFromFile += save.fileRecords;
        _shownFile->pushedOutByLive -= save.filePushedOut;
        _shownFile->droppedByLimit -= save.fileDropped;
        _shownFile->savedTo = save.fileName;
    }
    if (save.named) {
        _liveSaved = save.liveRecords;
        _liveSavedTo = save.fileName;
    }
}

TraceRecording::LostWithSave TraceRecording::saveNotWritten() {
    if (!_saveInFlight)
        return {};
    // The records of chunks dropped meanwhile are lost now. The shown file's line goes on counting
    // its own as pushed out or dropped: they were counted there, to be taken off once written.
    const SaveInFlight& save = *_saveInFlight;
    LostWithSave lost;
    lost.liveReplaced = save.liveReplaced;
    lost.liveDropped = save.liveRecords - save.liveReplaced - liveBeingSaved();
    lost.fileDropped = save.filePushedOut + save.fileDropped;
    lost.fileName = _loadedFileName;
    _saveInFlight.reset();
    return lost;
}

void TraceRecording::onWritten(const TraceWriteResult& result) {
    _writer.stop();
    const QPointer<const QObject> starter = _saveInFlight ? _saveInFlight->starter : nullptr;
    LostWithSave lost;
    if (result.written)
        saveWritten();
    else
        lost = saveNotWritten();
    _endedSave = EndedSave{result, lost, starter};
    emit saveEnded(result.written);
}

std::optional<TraceRecording::EndedSave> TraceRecording::takeEndedSave(const QObject* claimant) {
    if (!_endedSave || (_endedSave->starter && _endedSave->starter != claimant))
        return std::nullopt;
    return std::exchange(_endedSave, std::nullopt);
}

QString TraceRecording::closingText() const {
    return QStringLiteral("The window closes once %1 is written.").arg(fileBeingSaved());
}

QString TraceRecording::abandonJob() {
    const std::optional<TraceWriteResult> result = _writer.cancel();
    if (!result)
        return {};
    onWritten(*result);
    return result->written ? QString()
                           : QStringLiteral("trace data not saved to %1")
                                 .arg(QDir::toNativeSeparators(result->filePath));
}

void TraceRecording::whenJobEnded(QObject* context, std::function<void(bool succeeded)> ended) {
    if (!saving()) {
        QTimer::singleShot(0, context, [ended = std::move(ended)] { ended(true); });
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &TraceRecording::saveEnded, context,
                          [connection, ended = std::move(ended)](bool written) {
                              QObject::disconnect(*connection);
                              ended(written);
                          });
}

} // namespace velmar
