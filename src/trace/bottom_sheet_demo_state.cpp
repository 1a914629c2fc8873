/*
 * Turns a stream of live frames and records, or the rows of a loaded file, into rows for a grid. A
 * live arrival is stamped, marked for changes, appended to the recording's store and its
 * identifier listed; then it waits in the pending rows or replaces its key's fixed row. Refreshes
 * are paced by summed arrival time and by a silence timer; both end in traceListUpdate, upon which
 * the view asks for rowsForRefresh(). Pausing lets storing go on but holds the refreshes back.
 * Rows found by a worker or brought by a file must first have their identifiers listed, since the
 * filter judges rows by list position.
 */
#include "trace/bottom_sheet_demo_state.h"

#include "platform/free_memory.h"
#include "shell/pref_service.h"
#include "shell/trace_memory_limit.h"
#include "trace/newest_records.h"
#include "trace/time_of_day.h"
#include "trace/trace_keys.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QVarLengthArray>
#include <QVariant>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <utility>

namespace velmar {

namespace rec = trace_record;
using namespace std::chrono_literals;

namespace {

const QLatin1StringView KIND_TRACE(rec::KIND_TRACE);
const QLatin1StringView KIND_BOX_INFO("ODHINFODATA");
const QLatin1StringView KIND_NFC("ODHINFODATANFCUID");
const QLatin1StringView KIND_STOP("stop");
// The one flag value that shows an identifier: a flag with other text, also an empty one, hides
// it.
const QString SHOWN = QStringLiteral("1");

} // namespace

// The initialisers lean on the order of the members: _recordsHeldAbove reads `recording` before it
// is moved from, and _store is bound to the store of the recording set up just before it. The
// default clock keeps a reference to `timers`, which therefore has to outlive the sheet.
BottomSheetDemoState::BottomSheetDemoState(QStringList dictionaryMessageIdsIdsString,
                                           TimerSource& timers, MicrosClock clock, QObject* parent,
                                           std::shared_ptr<TraceRecording> recording)
    : QObject(parent), _timers(timers),
      _clock(clock ? std::move(clock) : [&timers] { return timers.monotonicMicros(); }),
      _dictionaryMessageIdsIdsStringApp(std::move(dictionaryMessageIdsIdsString)),
      _recordsHeldAbove(recording != nullptr),
      _recording(recording ? std::move(recording) : std::make_shared<TraceRecording>()),
      _store(_recording->store()) {
    initState();
    // A save goes on whatever happens to the sheet; when it ends, the store and the counts tell
    // what it did.
    connect(_recording.get(), &TraceRecording::saveEnded, this, [this] {
        storeChunkChanged();
        publishHeldCounts();
    });
    // With this sheet as receiver the connections end when it is destroyed, while a recording kept
    // above it lives on.
    connect(_recording.get(), &TraceRecording::saveStarted, this,
            &BottomSheetDemoState::publishHeldCounts);
    connect(_recording.get(), &TraceRecording::fileLoaded, this,
            &BottomSheetDemoState::showLoadedFile);
}

void BottomSheetDemoState::initState() {
    const trace_memory_limit::Limit limit =
        trace_memory_limit::limitFor(PrefService::getDouble(MEMORY_PREF_TAG), freePhysicalMemory());
    if (limit.writeBack)
        PrefService::setDouble(MEMORY_PREF_TAG, double(limit.bytes));
    // Nobody can be connected to the sheet's signals while it is being constructed, so what the
    // limit dropped is kept here until takeDroppedByNewLimit() fetches it.
    _droppedByNewLimit = _recording->setMemoryLimit(limit.bytes);

    _fixedMode = _savedFixedMode = PrefService::getBool(TOOGLE_SCROLL_MODE).value_or(false);
    // The file the page before this one showed is still shown: paused, as its load left it.
    if (_recording->showsLoadedFile()) {
        // _savedFixedMode keeps the stored preference, so the user's mode is not lost while the
        // file forces scroll mode.
        _fixedMode = false;
        _tracePaused = true;
        _runPauseIndex = 1;
    }
    _timeStampMode = PrefService::getBool(TOOGLE_TIME_MODE).value_or(false);
    _sheetCollapsed = PrefService::getBool(OPACITY_BOTTOM_SHEET).value_or(false);

    _databaseIdCount = _dictionaryMessageIdsIdsStringApp.size();
    // The position in the list is also the index of the flag. A key listed twice is found at its
    // last position.
    for (qsizetype i = 0; i < _dictionaryMessageIdsIdsStringApp.size(); ++i)
        _identifierPositions.insert(_dictionaryMessageIdsIdsStringApp[i].toUtf8(), i);
    // Until the identifier filter is loaded every known identifier is shown.
    setFilterFlags(QStringList(_dictionaryMessageIdsIdsStringApp.size(), SHOWN));
    // Comes after the positions and flags are set up: the call cuts both back to the bus model's
    // keys and appends the others behind them.
    if (_recording->showsLoadedFile())
        listHeldIdentifiers();

    // The first arrival measures its elapsed time from here, not from zero, which would count the
    // clock's whole value as waiting time and refresh at once.
    _lastDeliveryMicros = _lastRecordMicros = _clock();
    armSilenceCheck(SILENCE_TIMEOUT);
    publishHeldCounts();
}

qsizetype BottomSheetDemoState::positionOf(QByteArrayView identifierKey) const {
    // The raw-data key borrows the caller's bytes to save an allocation per frame. That is fine
    // for a lookup; a key to be inserted needs a copy of its own.
    return _identifierPositions.value(
        QByteArray::fromRawData(identifierKey.data(), identifierKey.size()), -1);
}

bool BottomSheetDemoState::isShown(QByteArrayView identifierKey) const {
    const qsizetype position = positionOf(identifierKey);
    return position < 0 ? showsUnlisted() : isShownAt(position);
}

// A position past the end of the flags counts as hidden, which matters while fewer flags than
// identifiers are set; padFilterFlags() fills the gap with shown ones.
bool BottomSheetDemoState::isShownAt(qsizetype position) const {
    return position >= 0 && position < _filterFlags.size() && _filterFlags[position] == SHOWN;
}

void BottomSheetDemoState::setFilterFlags(QStringList flags) {
    if (flags.size() > _dictionaryMessageIdsIdsStringApp.size())
        flags.resize(_dictionaryMessageIdsIdsStringApp.size());
    _filterFlags = std::move(flags);
    // An empty list of flags also counts as nothing selected.
    _noIdSelected = !_filterFlags.contains(SHOWN);
}

void BottomSheetDemoState::padFilterFlags() {
    if (_filterFlags.size() >= _dictionaryMessageIdsIdsStringApp.size())
        return;
    _filterFlags.resize(_dictionaryMessageIdsIdsStringApp.size(), SHOWN);
    // At least one "1" has just been added, so the flags need no new search.
    _noIdSelected = false;
}

void BottomSheetDemoState::setTracePaused(bool paused) {
    // The recording has to learn of the run first: the counts published below depend on whether it
    // still shows a loaded file.
    if (!paused)
        _recording->traceRuns();
    _tracePaused = paused;
    _runPauseIndex = paused ? 1 : 0;
    resetDisplay();
    // Paused, the sheet shows the counts: they are to be those of this moment.
    publishHeldCounts();
}

void BottomSheetDemoState::setFixedMode(bool fixed) {
    // Setting the mode that is already on leaves a running search alone; a real switch makes its
    // answer useless.
    if (fixed != _fixedMode)
        dropHeldRowsSearch();
    _fixedMode = fixed;
}

// --- toolbar modes ---

void BottomSheetDemoState::toggleFixedMode() {
    setFixedMode(!_fixedMode);
    PrefService::setBool(TOOGLE_SCROLL_MODE, _fixedMode);
}

void BottomSheetDemoState::toggleTimeStampMode() {
    _timeStampMode = !_timeStampMode;
    PrefService::setBool(TOOGLE_TIME_MODE, _timeStampMode);
}

void BottomSheetDemoState::toggleSheetCollapsed() {
    _sheetCollapsed = !_sheetCollapsed;
    PrefService::setBool(OPACITY_BOTTOM_SHEET, _sheetCollapsed);
    emit sheetCollapsedChanged(_sheetCollapsed);
}

bool BottomSheetDemoState::takeFirstPendingForDisplay() {
    // Trims first, so that the record taken is the oldest of those still kept and not one that is
    // due to be dropped.
    dropOldPendingRows();
    if (_pendingRows.isEmpty())
        return false;
    _displayRows = ownCopies(TraceChunk{_pendingRows.takeFirst()});
    return true;
}

void BottomSheetDemoState::clearDisplay() {
    _displayRows.clear();
    clearFixedRows();
    resetDisplay();
}

void BottomSheetDemoState::resetDisplay() {
    dropHeldRowsSearch();
    emit displayReset();
}

// The three containers describe the same rows by index, so they are emptied together; a position
// left behind would point at a row that is gone.
void BottomSheetDemoState::clearFixedRows() {
    _fixedRows.clear();
    _fixedRowPositions.clear();
    _fixedRowUpdates.clear();
}

// --- live intake ---

qint64 BottomSheetDemoState::noteArrival() {
    const qint64 now = _clock();
    const qint64 elapsed = now - _lastDeliveryMicros;
    _lastDeliveryMicros = _lastRecordMicros = now;
    _silenceReported = false;
    // A timer already running is not restarted for each frame: when it fires, onSilence() sees
    // from _lastRecordMicros how much of the timeout is left and waits for that.
    if (!_silenceCheckArmed)
        armSilenceCheck(SILENCE_TIMEOUT);
    return elapsed;
}

void BottomSheetDemoState::onLiveFrame(const LiveFrame& frame) {
    const qint64 elapsed = noteArrival();
    // The change marker compares the texts of the record key, the data and the delta time; the
    // record itself keeps the frame's numbers.
    const std::span<const quint8> shown(frame.data.constData(),
                                        size_t(frame.dataShown ? frame.data.size() : 0));
    char key[rec::KEY_TEXT_MAX];
    // Three characters per data byte, so 8 bytes reserve 24. Up to 64 bytes the text stays on the
    // stack; longer data moves it to the heap.
    QVarLengthArray<char, 3 * 64> hex(qsizetype(shown.size()) * 3);
    const QByteArrayView keyText(
        key, rec::writeIdentifierKey(key, frame.identifier, frame.received, frame.channel) - key);
    const QByteArrayView hexText(hex.data(), rec::writeDataHex(hex.data(), shown) - hex.data());
    // The millisecond part of the delta time as its text shows it.
    const int deltaMillis = time_of_day::millisecondPart(frame.deltaMicros);
    const QByteArrayView changes = _marker.markLive(keyText, hexText, deltaMillis);
    // Asked after markLive(), as it tells of the frame just marked. Without bits the builder gets
    // the change list as text.
    const std::optional<quint64> changeBits = _marker.changeBits();
    takeRecord(changeBits ? _recordBuilder.frame(frame, *changeBits)
                          : _recordBuilder.frame(frame, changes),
               keyText, deltaMillis, elapsed);
}

void BottomSheetDemoState::onLiveRecord(const TraceRecord& record) {
    // Noted before the record is looked at, so an empty record or a box report also counts as a
    // sign of life and puts off the silence check.
    const qint64 elapsed = noteArrival();
    if (record.isEmpty())
        return;
    const QString& kind = record[rec::Kind];
    if (kind == KIND_TRACE) {
        takeTraceRecord(record, elapsed);
    } else if (kind == KIND_BOX_INFO) {
        emit boxInformationArrived();
    } else if (kind == KIND_NFC && record.size() >= 3) {
        emit nfcProfileChanged(record[1], record[2]);
    }
}

void BottomSheetDemoState::takeTraceRecord(const TraceRecord& record, qint64 elapsedMicros) {
    if (record.size() < rec::SIZE)
        return; // not a frame record; nothing to show or save
    for (int i = 0; i < rec::SIZE; ++i)
        _recordBuilder.add(QStringView(record[i]));
    // The builder already holds the fields, so the marker reads them back from there. The change
    // list has to be added last, as the field behind the record's own ones, before finish() closes
    // the record.
    _recordBuilder.add(_marker.markLive(_recordBuilder.pending(rec::IdentifierKey),
                                        _recordBuilder.pending(rec::DataHex),
                                        _recordBuilder.pending(rec::DeltaTime)));
    const StoredRecord stored = _recordBuilder.finish();
    StoredRecord::TextBuffer key, delta;
    takeRecord(stored, stored.fieldUtf8(rec::IdentifierKey, key),
               time_of_day::millisecondPart(stored.fieldUtf8(rec::DeltaTime, delta)).value_or(0),
               elapsedMicros);
}

// Common end of both live paths. Storing and listing come first and happen for hidden identifiers
// and while paused too; the filter and the pause decide merely what reaches the grid.
void BottomSheetDemoState::takeRecord(const StoredRecord& stored, QByteArrayView recordKey,
                                      int deltaMillis, qint64 elapsedMicros) {
    const qint64 loadedBefore = _store.loadedRecordCount();
    if (_store.append(stored))
        chunkStored(loadedBefore);
    heldCountsDue();

    const QByteArrayView identifierKey = rec::identifierKeyOf(recordKey, _identifierScratch);
    const qsizetype identifierPosition = appendIdentifierIfNew(identifierKey);

    // Paused rows wait unfiltered, because the user may change the filter before they are shown;
    // rowsForRefresh() judges them then. Returning here also keeps paused time out of the refresh
    // sum.
    if (_tracePaused) {
        appendPendingRow(stored);
        return;
    }
    // A negative position means that the list is full and the identifier has no entry; such
    // records are shown.
    if (identifierPosition < 0 || isShownAt(identifierPosition)) {
        if (_fixedMode)
            routeFixed(stored, recordKey, deltaMillis);
        else
            appendPendingRow(stored);
    }

    // Summed in microseconds: frames less than a millisecond apart must add up too, or a
    // saturated bus would never refresh the grid.
    _microsSinceRefresh += elapsedMicros;
    // The limit is 500 * 1000 = 500000 microseconds. Counting from 0 with frames 400 apart, 1250
    // of them reach exactly 500000, which is not above it, so the 1251st refreshes.
    if (_microsSinceRefresh > REFRESH_PERIOD_MS * 1000) {
        _microsSinceRefresh = 0;
        refreshPending();
    }
}

// Keeps change marks visible for some frames after a change. Without a countdown for the key the
// row simply becomes the new record; with one, the record's own marks or those of the row on show
// are used, and the countdown is stepped.
void BottomSheetDemoState::routeFixed(const StoredRecord& stored, QByteArrayView recordKey,
                                      int deltaMillis) {
    auto position =
        _fixedRowPositions.constFind(QByteArray::fromRawData(recordKey.data(), recordKey.size()));
    const std::optional<int> countdown = _marker.countdown(recordKey);
    if (!countdown) {
        putFixedRow(stored, recordKey);
        return;
    }
    // While the countdown runs the row follows every frame but keeps the last change's marks.
    if (ChangeMarker::countdownForMillis(deltaMillis) == *countdown)
        putFixedRow(stored, recordKey);
    else if (position != _fixedRowPositions.cend() && !_fixedRows[*position].isNull())
        putFixedRow(_recordBuilder.withChangeList(stored, _fixedRows[*position].changeListUtf8()),
                    recordKey);
    // A countdown of 2 lasts three frames if nothing resets it: it is set to 1, then to 0, and the
    // third frame finds 0 and removes it.
    if (*countdown < 1)
        _marker.removeCountdown(recordKey);
    else
        _marker.setCountdown(recordKey, *countdown - 1);
}

void BottomSheetDemoState::putFixedRow(const StoredRecordView& stored) {
    StoredRecord::TextBuffer buffer;
    putFixedRow(stored, stored.fieldUtf8(rec::IdentifierKey, buffer));
}

void BottomSheetDemoState::putFixedRow(const StoredRecordView& stored, QByteArrayView recordKey) {
    const auto position =
        _fixedRowPositions.constFind(QByteArray::fromRawData(recordKey.data(), recordKey.size()));
    // Fixed rows may stay for the sheet's life: each keeps a block of its own, not the store's.
    if (position == _fixedRowPositions.cend()) {
        // Room is made before the new position is taken: dropping rows renumbers them, so the size
        // read earlier would no longer be the index of the appended row.
        if (_fixedRows.size() >= IDENTIFIERS_KEPT)
            dropLeastRecentFixedRows();
        // The map outlives the caller's buffer, so it stores a key with bytes of its own.
        _fixedRowPositions.insert(recordKey.toByteArray(), _fixedRows.size());
        _fixedRows.append(_fixedRowBuilder.copy(stored));
        // Counting up before use gives every update a different number, on which the cut in
        // dropLeastRecentFixedRows() relies.
        _fixedRowUpdates.append(++_fixedRowUpdateCount);
    } else {
        _fixedRows[*position] = _fixedRowBuilder.copy(stored);
        _fixedRowUpdates[*position] = ++_fixedRowUpdateCount;
    }
}

void BottomSheetDemoState::showHeldRecords() {
    if (_fixedMode) {
        if (_store.chunkCount() == 0 && _store.fillingChunk().isEmpty())
            return;
        // One search at a time; it is dropped unheard, also when the sheet ends first.
        dropHeldRowsSearch();
        auto* search = new QFutureWatcher<TraceChunk>(this);
        _heldRowsSearch = search;
        // Connected before setFuture(), so that a worker that ends at once is still heard.
        connect(search, &QFutureWatcher<TraceChunk>::finished, this, [this, search] {
            showHeldFixedRows(search->result());
            search->deleteLater();
        });
        // heldChunks() is evaluated here on the sheet's thread; the worker gets the result and
        // does not touch the store itself.
        search->setFuture(QtConcurrent::run(newest_records::newestPerRecordKey, heldChunks()));
        return;
    }
    TraceChunk newest = newest_records::newest(_store, HELD_ROWS_SHOWN);
    if (newest.isEmpty())
        return;
    const qsizetype listedBefore = _dictionaryMessageIdsIdsStringApp.size();
    StoredRecord::TextBuffer buffer;
    for (const StoredRecord& record : newest)
        listIdentifier(
            rec::identifierKeyOf(record.fieldUtf8(rec::IdentifierKey, buffer), _identifierScratch));
    // Told before the rows are put on show, and once for all the new keys together.
    tellIdentifiersListedSince(listedBefore);
    _displayRows = std::move(newest);
    // Without the restart flag rowsForRefresh() applies the identifier filter, which has not been
    // applied to these rows yet.
    emit traceListUpdate(false);
}

void BottomSheetDemoState::showHeldFixedRows(const TraceChunk& newestPerKey) {
    _heldRowsSearch = nullptr;
    const qsizetype listedBefore = _dictionaryMessageIdsIdsStringApp.size();
    StoredRecord::TextBuffer buffer;
    for (const StoredRecord& record : newestPerKey) {
        const QByteArrayView recordKey = record.fieldUtf8(rec::IdentifierKey, buffer);
        const qsizetype position =
            listIdentifier(rec::identifierKeyOf(recordKey, _identifierScratch));
        // A live record that came while the worker searched is newer than what the worker found,
        // so its row stays.
        const bool liveRowCame = _fixedRowPositions.contains(
            QByteArray::fromRawData(recordKey.data(), recordKey.size()));
        if ((position < 0 || isShownAt(position)) && !liveRowCame)
            putFixedRow(record, recordKey);
    }
    tellIdentifiersListedSince(listedBefore);
    emit traceListUpdate(false);
}

void BottomSheetDemoState::dropHeldRowsSearch() {
    if (!_heldRowsSearch)
        return;
    // The worker reads shared copies of the chunks; it ends on its own, unheard.
    _heldRowsSearch->disconnect(this);
    _heldRowsSearch->deleteLater();
    _heldRowsSearch = nullptr;
}

// Precondition: at least IDENTIFIERS_KEPT rows, or the cut would lie outside the list. If that
// limit were 8 and the updates 5, 1, 9, 3, 12, 7, 4, 8, the cut would be at index 2 of the sorted
// order, the value 4: the rows updated at 1 and 3 go and six stay.
void BottomSheetDemoState::dropLeastRecentFixedRows() {
    // A quarter at a time, so that the positions are renumbered once per many new keys. The
    // update counts are all different: exactly a quarter lies below the cut.
    QList<quint64> updates = _fixedRowUpdates;
    const auto cut = updates.begin() + IDENTIFIERS_KEPT / 4;
    std::nth_element(updates.begin(), cut, updates.end());
    const quint64 keptFrom = *cut;
    qsizetype kept = 0;
    for (qsizetype i = 0; i < _fixedRows.size(); ++i) {
        if (_fixedRowUpdates[i] < keptFrom)
            continue;
        // `kept` does not run ahead of `i`, so no unread row is overwritten, and the rows left
        // keep their order of first arrival.
        _fixedRows[kept] = _fixedRows[i];
        _fixedRowUpdates[kept] = _fixedRowUpdates[i];
        ++kept;
    }
    _fixedRows.resize(kept);
    _fixedRowUpdates.resize(kept);
    _fixedRowPositions.clear();
    StoredRecord::TextBuffer buffer;
    for (qsizetype i = 0; i < _fixedRows.size(); ++i)
        if (!_fixedRows[i].isNull())
            _fixedRowPositions.insert(
                _fixedRows[i].fieldUtf8(rec::IdentifierKey, buffer).toByteArray(), i);
}

qsizetype BottomSheetDemoState::appendIdentifierIfNew(QByteArrayView identifierKey) {
    const qsizetype listedBefore = _dictionaryMessageIdsIdsStringApp.size();
    const qsizetype position = listIdentifier(identifierKey);
    tellIdentifiersListedSince(listedBefore);
    return position;
}

// Known keys are looked up before the limit is considered, so they keep their entries and flags
// when the list is full.
qsizetype BottomSheetDemoState::listIdentifier(QByteArrayView identifierKey) {
    const qsizetype known = positionOf(identifierKey);
    if (known >= 0 || _identifierListFull)
        return known;
    if (_dictionaryMessageIdsIdsStringApp.size() >= IDENTIFIERS_KEPT) {
        // The flags the user set stay; identifiers beyond the list are shown and not listed.
        _identifierListFull = true;
        // The flag just set makes later calls return early, so the warning comes once until
        // listHeldIdentifiers() opens the list again.
        qWarning() << "the identifier filter lists" << IDENTIFIERS_KEPT
                   << "identifiers; further ones are shown without an entry";
        return -1;
    }
    const qsizetype position = _dictionaryMessageIdsIdsStringApp.size();
    const QString key = QString::fromUtf8(identifierKey);
    const QString flag = _storedChoices.value(key, SHOWN);
    _identifierPositions.insert(identifierKey.toByteArray(), position);
    _dictionaryMessageIdsIdsStringApp.append(key);
    _filterFlags.append(flag);
    if (flag == SHOWN)
        _noIdSelected = false;
    return position;
}

void BottomSheetDemoState::tellIdentifiersListedSince(qsizetype listedBefore) {
    if (_dictionaryMessageIdsIdsStringApp.size() != listedBefore)
        emit identifierKeysChanged();
}

void BottomSheetDemoState::appendPendingRow(const StoredRecord& stored) {
    _pendingRows.append(stored);
    // With a maximum of 1000 the 2000th row triggers the trim, which removes the oldest 1000 in
    // one go.
    if (_pendingRows.size() >= 2 * MAX_PENDING_ROWS)
        dropOldPendingRows();
}

void BottomSheetDemoState::dropOldPendingRows() const {
    if (_pendingRows.size() > MAX_PENDING_ROWS)
        _pendingRows.remove(0, _pendingRows.size() - MAX_PENDING_ROWS);
}

void BottomSheetDemoState::refreshPending() {
    // In fixed mode the new data lies in the fixed rows and not here, so an empty pending list is
    // no reason to skip the refresh.
    if (_pendingRows.isEmpty() && !_fixedMode)
        return;
    dropOldPendingRows();
    _displayRows = std::move(_pendingRows);
    // A fresh chunk, because the state a move leaves behind is not to be relied on.
    _pendingRows = TraceChunk();
    emit traceListUpdate(false);
}

void BottomSheetDemoState::storeChunkChanged() {
    emit memoryFillChanged(_store.memoryFill());
}

void BottomSheetDemoState::chunkStored(qint64 loadedBefore) {
    storeChunkChanged();
    // The drop in loaded records is what the new chunk displaced: 5000 before and 4200 after give
    // 800 pushed out.
    notePushedOut(loadedBefore - _store.loadedRecordCount());
}

// --- silence ---

void BottomSheetDemoState::armSilenceCheck(std::chrono::milliseconds delay) {
    _silenceCheckArmed = true;
    _timers.singleShot(delay, this, [this] { onSilence(); });
}

void BottomSheetDemoState::onSilence() {
    _silenceCheckArmed = false;
    const qint64 idleMicros = _clock() - _lastRecordMicros;
    const qint64 timeoutMicros = qint64(SILENCE_TIMEOUT.count()) * 1000;
    if (idleMicros < timeoutMicros) {
        // Rounds up to whole milliseconds. Idle for 120300 of 500000 microseconds leaves 379700,
        // which becomes 380 ms; 379 ms would end at 499300 and need yet another short timer.
        armSilenceCheck(std::chrono::milliseconds((timeoutMicros - idleMicros + 999) / 1000));
        return;
    }
    if (_silenceReported)
        return;
    // No timer is armed from here on. The next arrival clears this flag and arms one, so a quiet
    // bus causes no wake-ups.
    _silenceReported = true;
    if (!_store.fillingChunk().isEmpty()) {
        // A bus that rests between short bursts stores every chunk here: the limit holds as for
        // full chunks.
        const qint64 loadedBefore = _store.loadedRecordCount();
        _store.storeFillingChunk();
        chunkStored(loadedBefore);
        // While paused the grid shows stored chunks; live rows wait for the run.
        if (!_tracePaused)
            refreshPending();
    }
    qDebug().noquote() << "done stream" << _store.chunkCount();
}

// --- loaded files ---

void BottomSheetDemoState::onBulkRecords(const QList<StoredRecord>& records,
                                         const QString& fileName) {
    StoredRecord::TextBuffer keyBuffer;
    if (!records.isEmpty() && records.first().fieldUtf8(rec::Kind, keyBuffer) == KIND_STOP) {
        emit loadingShown(false);
        return;
    }
    if (records.isEmpty()) {
        emit loadingShown(true); // announced: the records stay until the file's rows are there
        return;
    }
    // The reader has marked the changed bytes, line after line of the file.
    LoadedTraceFilePacker packer(_store.memoryLimit());
    for (const StoredRecord& record : records)
        packer.add(record);
    LoadedTraceFile file = packer.finish();
    // The rows on show are not touched here: that happens in showLoadedFile(), on the recording's
    // fileLoaded signal.
    _recording->takeFile(file, fileName);
}

void BottomSheetDemoState::showLoadedFile(qint64 leftOut) {
    // Set directly, as setTracePaused() below resets the display and so drops a running search
    // anyway. _savedFixedMode is left as it was.
    _fixedMode = false;
    setTracePaused(true);
    emit columnFilterShown(true);
    listHeldIdentifiers();
    storeChunkChanged();
    publishHeldCounts();
    if (leftOut > 0)
        emit loadedFileCut(leftOut);
    // However small the limit, the store keeps the file's newest chunk.
    Q_ASSERT(_store.chunkCount() > 0);
    // The front chunk is the oldest one held, so the file is shown from its beginning. Own copies
    // let the store drop the chunk later without the grid holding on to its memory.
    _displayRows = ownCopies(_store.chunks().front());
    // The restart flag makes rowsForRefresh() leave the filter out, so the chunk appears whole.
    emit traceListUpdate(true);
    emit loadingShown(false);
}

void BottomSheetDemoState::listHeldIdentifiers() {
    const QStringList listedBefore = _dictionaryMessageIdsIdsStringApp;
    _dictionaryMessageIdsIdsStringApp.resize(_databaseIdCount);
    // The flags may be fewer than the bus model's keys; a plain resize would then add empty flags,
    // which count as hidden.
    _filterFlags.resize(std::min(_filterFlags.size(), _databaseIdCount));
    _identifierPositions.removeIf([this](std::pair<const QByteArray&, qsizetype&> entry) {
        return entry.second >= _databaseIdCount;
    });
    // The cut has made room, so keys may be listed again; left set, it would turn away each new
    // key below.
    _identifierListFull = false;
    for (const QString& key : _recording->loadedIdentifierKeys())
        listIdentifier(key.toUtf8());
    StoredRecord::TextBuffer buffer;
    const auto listRows = [&](const TraceChunk& rows) {
        for (const StoredRecord& record : rows)
            if (!record.isNull())
                listIdentifier(rec::identifierKeyOf(record.fieldUtf8(rec::IdentifierKey, buffer),
                                                    _identifierScratch));
    };
    // Pending and fixed rows may belong to live records whose keys the file does not contain;
    // without an entry the filter could not judge them.
    listRows(pendingRows());
    listRows(_fixedRows);

    // Counted afresh, since the cut may have removed the last shown flag.
    _noIdSelected = !_filterFlags.contains(SHOWN);
    // Compares the keys and not their number: a new file may bring as many keys as left, but
    // different ones.
    if (_dictionaryMessageIdsIdsStringApp != listedBefore)
        emit identifierKeysChanged();
}

IdentifierVisibility BottomSheetDemoState::identifierVisibility() {
    // Filling up the flags first makes an identifier without one count as shown in the answer.
    padFilterFlags();
    IdentifierVisibility visibility;
    visibility.unlistedShown = showsUnlisted();
    for (auto key = _identifierPositions.cbegin(); key != _identifierPositions.cend(); ++key)
        visibility.listed.insert(key.key(), isShownAt(key.value()));
    return visibility;
}

bool BottomSheetDemoState::identifierFilterHidesAny() const {
    return std::ranges::any_of(_filterFlags, [](const QString& flag) { return flag != SHOWN; });
}

void BottomSheetDemoState::publishHeldCounts() {
    // Cleared at each telling, so a pace timer that fires later with nothing new in between stays
    // silent.
    _heldCountsDue = false;
    _heldCounts = _recording->heldCounts();
    emit heldCountsChanged();
}

void BottomSheetDemoState::notePushedOut(qint64 count) {
    if (!_recording->notePushedOut(count))
        return;
    // Published first, because the signal below reads its number from the counts just taken.
    publishHeldCounts();
    emit loadedFilePushedOut(_heldCounts.pushedOutByLive);
}

void BottomSheetDemoState::heldCountsDue() {
    _heldCountsDue = true;
    // One timer at a time: a count told at once in between (a pause, a save) must not start a
    // second pace beside the first.
    if (_heldCountsTimerArmed)
        return;
    _heldCountsTimerArmed = true;
    // The timer is not repeated by itself; the next record after it has fired arms a new one. With
    // a record every millisecond the counts are thus told about every 100 ms, and not at all on a
    // quiet bus.
    _timers.singleShot(HELD_COUNTS_PACE, this, [this] {
        _heldCountsTimerArmed = false;
        if (_heldCountsDue)
            publishHeldCounts();
    });
}

// --- rows for the grid ---

QList<trace_grid::Row> BottomSheetDemoState::rowsForRefresh(bool restart, bool isLin) const {
    QList<trace_grid::Row> rows;
    StoredRecord::TextBuffer buffer;
    if (_fixedMode) {
        // Running, the intake filtered the rows as they came; paused, a changed filter hides or
        // shows the held rows without dropping any.
        rows.reserve(_fixedRows.size());
        for (const StoredRecord& record : _fixedRows) {
            if (!_tracePaused ||
                isShown(rec::identifierKeyOf(record.fieldUtf8(rec::IdentifierKey, buffer),
                                             _identifierScratch)))
                rows.append(trace_grid::row(record, true, isLin));
        }
        return rows;
    }
    rows.reserve(_displayRows.size());
    // The chunk is in order of arrival, so it is read from the back to put the newest row on top.
    for (auto it = _displayRows.crbegin(); it != _displayRows.crend(); ++it) {
        if (it->isNull())
            continue;
        if (restart || isShown(rec::identifierKeyOf(it->fieldUtf8(rec::IdentifierKey, buffer),
                                                    _identifierScratch)))
            rows.append(trace_grid::row(*it, false, isLin));
    }
    return rows;
}

// --- sheet ---

void BottomSheetDemoState::onSheetSize(const QVariant& size) {
    bool isNumber = false;
    const double value = size.toDouble(&isNumber);
    // Zero, a negative value and a value that is not a number all collapse the sheet.
    _sheetCollapsed = !(isNumber && value > 0);
    PrefService::setBool(OPACITY_BOTTOM_SHEET, _sheetCollapsed);
    emit sheetCollapsedChanged(_sheetCollapsed);
}

void BottomSheetDemoState::dispose() {
    // A recording handed in from above keeps its records for the next sheet; one the sheet made
    // itself has no further reader.
    if (!_recordsHeldAbove)
        _store.clear();
    _runPauseIndex = 0;
    resetDisplay();
}

} // namespace velmar
