#pragma once

#include "trace/listed_chunks.h"
#include "trace/trace_chunk_store.h"

#include <QStringList>

#include <optional>

namespace velmar {

class BottomSheetDemoState;

// What browsing needs of the grid and the user: implemented by the trace sheet's view, by a
// recording fake in tests.
class TraceBrowsingView {
public:
    virtual ~TraceBrowsingView() = default;
    // Every column's sort to none, without re-sorting the rows.
    virtual void clearColumnSort() = 0;
    // Empties the grid and renders the state's display rows (handle_trace_lisupdate, restart
    // false); false when the grid's own column filter leaves no row of the batch.
    virtual bool showDisplayRows() = 0;
    virtual void goToFirstPage() = 0;
    virtual void setColumnFilterShown(bool shown) = 0;
    // The time-stamp chooser; the empty text when the user cancelled.
    virtual QString openTimeStamps(const QStringList& labels) = 0;
};

// Pausing the trace and browsing its stored chunks: run/pause, step up and down (each step gathers
// at least 100 records passing the identifier filter when the store holds them), the jumps to the
// oldest and newest chunk, and go to time stamp. Live records keep being stored while paused; the
// number of chunks is read afresh by every action. While a loaded file is shown, browsing stays
// within the file's chunks.
//
// User-interface thread only; the state and the view outlive the browser.
class TraceChunkBrowser {
public:
    TraceChunkBrowser(BottomSheetDemoState& state, TraceBrowsingView& view);

    // Toolbar button 10: pausing does nothing while no chunk is stored; running again always
    // works (a save may have taken every chunk).
    void runPause();
    // Button 11: tap, long press.
    void stepDown();
    void jumpToOldest();
    // Button 12: tap, long press.
    void stepUp();
    void jumpToNewest();
    // Button 13.
    void goToTimeStamp();

    // Filters the chunk at chunkIndex into the display rows (fixed mode: into its rows), each
    // passing record put at the front (getFiltereMessageIndex) or at the end (...Down).
    void getFiltereMessageIndex();
    void getFiltereMessageIndexDown();

    // The stored chunks the scroll-mode display rows came from, as browsing left them; none when
    // they came from no stored chunk. Whoever lists other rows while paused says where they came
    // from.
    const std::optional<ListedChunks>& listedChunks() const { return _listed; }
    void setListedChunks(std::optional<ListedChunks> listed) { _listed = listed; }
    // The id of the stored chunk at `index` (the chunk being filled at chunkCount()).
    quint64 chunkIdAt(qsizetype index) const;

    // The minute of a time of day "hh:mm:ss.zzz" (its second group of two digits), or -1.
    static int minuteOf(QStringView timeOfDay);
    // The minutes between neighbouring chunks that make a label: 20 for a span of 0 or 1 minute,
    // 1 up to 20 minutes, 5 beyond.
    static int timeStampStepWidth(int minuteSpan);
    // The labels offered by go to time stamp, of the chunks that end at `chunkEnds` (the last time
    // of day of each, oldest first): the chunk ends where the minute moves on by the step width,
    // when there are 20 or more of them; otherwise every chunk's end.
    static QStringList timeStampLabels(const QStringList& chunkEnds);

private:
    // Each passing record at the front or at the end, or the chunk's passing records in their
    // order before the rows there.
    enum class Insert { Front, End, BeforeInOrder };
    void filterChunk(Insert where);
    // Empties the display rows, and the chunks they came from.
    void clearDisplayRows();
    void displayStep();
    const TraceChunkStore& store() const;
    // The chunks browsing reaches: while a loaded file is shown, only the file's.
    qsizetype chunkCount() const;
    qsizetype chunkIndex() const;
    // The last time of day of each chunk browsing reaches, oldest first.
    QStringList chunkEnds() const;
    void setChunkIndex(qsizetype index);

    BottomSheetDemoState& _state;
    TraceBrowsingView& _view;
    std::optional<ListedChunks> _listed;
};

} // namespace velmar
