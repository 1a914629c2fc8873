/*
 * Browses the stored chunks of a paused trace. An action moves the chunk index kept in the state,
 * fills the state's display rows with copies of that chunk's records, and has the view render
 * them. Steps and go to time stamp fill the rows through filterChunk, while the jumps copy a whole
 * chunk. _listed names the chunks the rows came from, so it has to change whenever the rows do,
 * also when earlier rows are put back. The index is a position that shifts as old chunks are
 * dropped; the chunk ids do not shift.
 */
#include "trace/trace_chunk_browser.h"

#include "trace/bottom_sheet_demo_state.h"

#include <algorithm>
#include <string>

namespace velmar {

namespace rec = trace_record;

namespace {

// A step gathers at least this many records when the store holds them.
constexpr qsizetype STEP_RECORDS = TraceChunkStore::CHUNK_SIZE;
// Below this many minute changes, go to time stamp offers one label per chunk.
constexpr qsizetype MIN_MINUTE_LABELS = 20;

QString lastTimeOfDay(const PackedChunk& chunk) {
    return chunk.isEmpty() ? QString() : chunk.last().field(rec::TimeOfDay);
}

} // namespace

TraceChunkBrowser::TraceChunkBrowser(BottomSheetDemoState& state, TraceBrowsingView& view)
    : _state(state), _view(view) {}

const TraceChunkStore& TraceChunkBrowser::store() const {
    return _state.chunkStore();
}

qsizetype TraceChunkBrowser::chunkCount() const {
    return _state.browsableChunkCount();
}

qsizetype TraceChunkBrowser::chunkIndex() const {
    return store().chunkIndex();
}

void TraceChunkBrowser::setChunkIndex(qsizetype index) {
    _state.setChunkIndex(index);
}

quint64 TraceChunkBrowser::chunkIdAt(qsizetype index) const {
    // Ids run on without gaps up to nextChunkId, so the count must be that of the whole store, not
    // of the browsable chunks. With next id 50 and 10 chunks stored, index 0 is id 40 and index 9
    // is id 49.
    return store().nextChunkId() - quint64(store().chunkCount()) + quint64(index);
}

void TraceChunkBrowser::clearDisplayRows() {
    _state.displayRows().clear();
    _listed.reset();
}

// --- filtering one chunk ---

void TraceChunkBrowser::getFiltereMessageIndex() {
    filterChunk(Insert::Front);
}

void TraceChunkBrowser::getFiltereMessageIndexDown() {
    filterChunk(Insert::End);
}

void TraceChunkBrowser::filterChunk(Insert where) {
    const qsizetype index = chunkIndex();
    // A step up past the newest chunk leaves the index at chunkCount(), where there is nothing to
    // filter.
    if (index < 0 || index >= chunkCount())
        return;
    // Identifiers met after the flags were stored are shown.
    _state.padFilterFlags();
    const PackedChunk& chunk = store().chunks()[size_t(index)];
    // The rows stay shown while the store may drop their chunk: copies, which keep none of the
    // store's memory.
    OwnCopies passing;
    std::string scratch;
    StoredRecord::TextBuffer buffer;
    for (const StoredRecordView& record : chunk) {
        if (!_state.isShown(trace_record::identifierKeyOf(
                record.fieldUtf8(rec::IdentifierKey, buffer), scratch)))
            continue;
        // Fixed rows bypass `passing`, so in fixed mode neither the display rows nor _listed
        // change here.
        if (_state.fixedMode())
            _state.putFixedRow(record); // a copy of its own
        else
            passing.append(record);
    }
    // A chunk with no passing record adds no rows, so it does not touch _listed.
    if (!passing.isEmpty()) {
        const quint64 id = chunkIdAt(index);
        _listed = _listed ? _listed->including(id) : ListedChunks{id, id};
    }
    TraceChunk& display = _state.displayRows();
    TraceChunk copies = passing.take();
    switch (where) {
    case Insert::Front:
        // Prepending one at a time reverses the chunk: records 1, 2, 3 end up as 3, 2, 1 above the
        // rows already there, the newest on top.
        for (const StoredRecord& record : copies)
            display.prepend(record);
        break;
    case Insert::End:
        display.append(std::move(copies));
        break;
    case Insert::BeforeInOrder:
        display = std::move(copies) + display;
        break;
    }
}

// The result of showDisplayRows is not used: unlike the steps, the callers do not move on to
// another chunk when the column filter hides the whole batch.
void TraceChunkBrowser::displayStep() {
    _view.showDisplayRows();
    _view.goToFirstPage();
}

// --- run and pause ---

void TraceChunkBrowser::runPause() {
    if (_state.runPauseIndex() == 0) {
        if (store().chunkCount() == 0)
            return; // nothing stored to browse
        // Fixed mode is saved before it is switched off, and switched off before the chunk is
        // filtered, since filterChunk would otherwise send the records to the fixed rows. Running
        // again restores the saved mode.
        _state.setSavedFixedMode(_state.fixedMode());
        _state.setFixedMode(false);
        _state.setTracePaused(true);
        _view.clearColumnSort();
        _view.setColumnFilterShown(true);
        setChunkIndex(chunkCount() - 1);
        clearDisplayRows();
        getFiltereMessageIndex();
        displayStep();
    } else {
        _state.setTracePaused(false);
        _state.setFixedMode(_state.savedFixedMode());
        _view.setColumnFilterShown(false);
    }
}

// --- steps ---

void TraceChunkBrowser::stepUp() {
    // A copy, because clearDisplayRows empties the list that `display` refers to. It comes back,
    // together with its chunk range, when the step finds no passing record.
    const TraceChunk kept = _state.displayRows();
    const std::optional<ListedChunks> keptFrom = _listed;
    TraceChunk& display = _state.displayRows();
    bool shown = false;
    // Repeats with the next chunks while the grid's column filter hides the whole batch, until the
    // index has passed the newest chunk.
    do {
        if (chunkIndex() < chunkCount()) {
            setChunkIndex(chunkIndex() + 1);
            clearDisplayRows();
        }
        if (chunkIndex() < chunkCount() && display.isEmpty()) {
            getFiltereMessageIndex();
            // Chunks with 60, 30 and 20 passing records are all taken, as 90 is still short of
            // 100. The index rests on the last chunk taken, so the next step starts behind it;
            // when the chunks run out it rests at chunkCount().
            while (display.size() < STEP_RECORDS) {
                setChunkIndex(chunkIndex() + 1);
                if (chunkIndex() >= chunkCount())
                    break;
                getFiltereMessageIndex();
            }
        }
        if (display.isEmpty()) {
            display = kept;
            _listed = keptFrom;
        }
        _view.clearColumnSort();
        shown = _view.showDisplayRows();
    } while (!shown && chunkIndex() < chunkCount());
    _view.goToFirstPage();
}

void TraceChunkBrowser::stepDown() {
    const TraceChunk kept = _state.displayRows();
    const std::optional<ListedChunks> keptFrom = _listed;
    TraceChunk& display = _state.displayRows();
    bool shown = false;
    do {
        // From index 1 the step moves to 0 and gathers nothing, so the kept rows are shown again
        // and the loop ends.
        if (chunkIndex() > 0) {
            setChunkIndex(chunkIndex() - 1);
            clearDisplayRows();
        }
        // Chunk 0 is reached only by the long press. The older chunks a step gathers (a bus that
        // rests between short bursts stores a chunk per burst) go before the rows gathered, so that
        // all stand in arrival order, as one chunk's do.
        if (chunkIndex() >= 1 && display.isEmpty()) {
            getFiltereMessageIndexDown();
            // If chunk 5 gives 70 rows and chunk 4 gives 40, the 40 go above the 70 and the index
            // rests at 4, so the next step begins with chunk 3.
            while (display.size() < STEP_RECORDS) {
                setChunkIndex(chunkIndex() - 1);
                if (chunkIndex() <= 0)
                    break;
                filterChunk(Insert::BeforeInOrder);
            }
        }
        if (display.isEmpty()) {
            display = kept;
            _listed = keptFrom;
        }
        _view.clearColumnSort();
        shown = _view.showDisplayRows();
    } while (!shown && chunkIndex() > 0);
    _view.goToFirstPage();
}

// --- jumps ---

void TraceChunkBrowser::jumpToNewest() {
    const qsizetype count = chunkCount();
    if (count > 0) {
        setChunkIndex(count - 1);
        // Taken without filterChunk, so the identifier filter is not consulted for a jump.
        _state.setDisplayRows(ownCopies(store().chunks()[size_t(count - 1)]));
        _listed = ListedChunks{chunkIdAt(count - 1), chunkIdAt(count - 1)};
    } else if (!_state.showsLoadedFile()) {
        // Nothing is stored yet, so the chunk being filled is shown. Its id is the one the next
        // stored chunk will get, and the index stays as it was.
        _state.setDisplayRows(ownCopies(store().fillingChunk()));
        _listed = ListedChunks{store().nextChunkId(), store().nextChunkId()};
    } else {
        return; // the file's chunks have all been dropped; the chunk being filled is live
    }
    _view.clearColumnSort();
    displayStep();
}

void TraceChunkBrowser::jumpToOldest() {
    if (chunkCount() == 0)
        return;
    setChunkIndex(0);
    _state.setDisplayRows(ownCopies(store().chunks().front()));
    _listed = ListedChunks{chunkIdAt(0), chunkIdAt(0)};
    _view.clearColumnSort();
    displayStep();
}

// --- go to time stamp ---

int TraceChunkBrowser::minuteOf(QStringView timeOfDay) {
    // Five characters are enough for the colon at 2 and the two digits at 3: "09:47:12.250" gives
    // 47. The empty text of an empty chunk gives -1.
    if (timeOfDay.size() < 5 || timeOfDay[2] != u':')
        return -1;
    bool ok = false;
    const int minute = timeOfDay.mid(3, 2).toInt(&ok);
    return ok ? minute : -1;
}

int TraceChunkBrowser::timeStampStepWidth(int minuteSpan) {
    if (minuteSpan <= 1)
        return 20;
    if (minuteSpan <= 20)
        return 1;
    return 5;
}

QStringList TraceChunkBrowser::timeStampLabels(const QStringList& chunkEnds) {
    if (chunkEnds.isEmpty())
        return {};
    // The span is taken from the first and last chunk only: ends at minutes 5 and 17 span 12, so
    // the width is 1 and any change of minute between neighbours makes a label.
    const int width =
        timeStampStepWidth(std::abs(minuteOf(chunkEnds.first()) - minuteOf(chunkEnds.last())));
    QStringList labels;
    // The label is the earlier end of each pair, so the last chunk's end is not a label of its own
    // here.
    for (qsizetype i = 0; i + 1 < chunkEnds.size(); ++i) {
        if (std::abs(minuteOf(chunkEnds[i]) - minuteOf(chunkEnds[i + 1])) < width)
            continue;
        if (!labels.contains(chunkEnds[i]))
            labels.append(chunkEnds[i]);
    }
    if (labels.size() >= MIN_MINUTE_LABELS)
        return labels;
    return chunkEnds;
}

QStringList TraceChunkBrowser::chunkEnds() const {
    QStringList ends;
    // An empty chunk still adds its empty text, so that a position in this list is also a chunk
    // index; goToTimeStamp relies on that.
    for (qsizetype i = 0; i < chunkCount(); ++i)
        ends.append(lastTimeOfDay(store().chunks()[size_t(i)]));
    return ends;
}

void TraceChunkBrowser::goToTimeStamp() {
    const QStringList labels = timeStampLabels(chunkEnds());
    if (labels.isEmpty())
        return;
    const QString answer = _view.openTimeStamps(labels);
    if (answer.isEmpty())
        return;
    // The dialog waited: the store may have moved on meanwhile.
    const qsizetype chosen = chunkEnds().indexOf(answer);
    // The chosen chunk may have been dropped while the dialog was open; the rows and the index
    // then stay as they were.
    if (chosen < 0)
        return;
    setChunkIndex(chosen);

    const TraceChunk kept = _state.displayRows();
    const std::optional<ListedChunks> keptFrom = _listed;
    TraceChunk& display = _state.displayRows();
    clearDisplayRows();
    // When nothing in the chosen chunk passes the filter, the search goes on into newer chunks and
    // stops at the first that gives rows. They are put at the end, in arrival order, which the cut
    // below depends on.
    while (chunkIndex() < chunkCount() && display.isEmpty()) {
        getFiltereMessageIndexDown();
        if (display.isEmpty())
            setChunkIndex(chunkIndex() + 1);
    }
    if (display.isEmpty()) {
        display = kept;
        _listed = keptFrom;
    }

    // The chosen record, or else the first one before it, ends the list: the grid shows it on top.
    const auto timeIs = [&](auto compare) {
        return std::find_if(display.begin(), display.end(), [&](const StoredRecord& record) {
            return compare(record.field(rec::TimeOfDay));
        });
    };
    auto last = timeIs([&](const QString& time) { return time == answer; });
    if (last == display.end())
        last = timeIs([&](const QString& time) { return time < answer; });
    // When neither search finds a record, as when the rows come from a later chunk and all lie
    // after the answer, nothing is cut off.
    if (last != display.end())
        display.erase(last + 1, display.end());
    displayStep();
}

} // namespace velmar
