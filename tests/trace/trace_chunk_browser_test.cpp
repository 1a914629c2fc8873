#include "trace/trace_chunk_browser.h"

#include "support/manual_timer_source.h"
#include "support/temporary_settings.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/trace_keys.h"
#include "trace_test_records.h"

#include <gtest/gtest.h>

#include <functional>

using namespace velmar;
using namespace std::chrono_literals;
namespace rec = velmar::trace_record;

namespace {

constexpr qint64 MINUTE = 60'000'000;

// Plays the grid: "renders" the state's display rows and remembers what it was asked to do.
class RecordingView : public TraceBrowsingView {
public:
    explicit RecordingView(BottomSheetDemoState& state) : _state(state) {}

    void clearColumnSort() override { ++sortClears; }
    bool showDisplayRows() override {
        shown = _state.rowsForRefresh(false, false);
        ++refreshes;
        return !rejects || std::any_of(shown.cbegin(), shown.cend(),
                                       [&](const auto& row) { return !rejects(row); });
    }
    void goToFirstPage() override { ++firstPages; }
    void setColumnFilterShown(bool shown) override { columnFilterShown = shown; }
    QString openTimeStamps(const QStringList& labels) override {
        offered = labels;
        return answer;
    }

    // Time of day of the grid's rows from top to bottom.
    QStringList shownTimes() const {
        QStringList times;
        for (const auto& row : shown)
            times.append(row.cells.value(1));
        return times;
    }

    QList<trace_grid::Row> shown;
    // The grid's own column filter: rows it hides.
    std::function<bool(const trace_grid::Row&)> rejects;
    int sortClears = 0;
    int refreshes = 0;
    int firstPages = 0;
    bool columnFilterShown = false;
    QStringList offered;
    QString answer;

private:
    BottomSheetDemoState& _state;
};

// Five chunks of 100 records; chunk c's records arrive in minute c (record i at second i / 2),
// those of chunks 1 and 2 with identifier 1A0, the others with 2B0.
class BrowserTest : public ::testing::Test {
protected:
    BrowserTest() {
        PrefService::setDouble(MEMORY_PREF_TAG, 1e9);
        state = std::make_unique<BottomSheetDemoState>(QStringList{"1A0", "2B0"}, timers, [this] {
            return qint64(timers.elapsed().count()) * 1000;
        });
        for (int c = 0; c < 5; ++c)
            for (int i = 0; i < 100; ++i) {
                timers.advance(1ms);
                state->onLiveRecord(test::liveRecord(c == 1 || c == 2 ? "0x1A0(RX0)" : "0x2B0(RX0)",
                                                     QStringLiteral("01"),
                                                     QStringLiteral("00:00:00.001"), timeOf(c, i)));
            }
        view = std::make_unique<RecordingView>(*state);
        browser = std::make_unique<TraceChunkBrowser>(*state, *view);
    }

    static qint64 timeOf(int chunk, int record) {
        return 10 * 60 * MINUTE + chunk * MINUTE + record * 500'000;
    }
    static QString timeText(int chunk, int record) {
        return rec::timeOfDayText(timeOf(chunk, record));
    }
    qsizetype chunkIndex() const { return state->chunkStore().chunkIndex(); }
    // The times of day of chunk c, oldest first.
    static QStringList chunkTimes(int chunk) {
        QStringList times;
        for (int i = 0; i < 100; ++i)
            times.append(timeText(chunk, i));
        return times;
    }

    test::TemporarySettings settings;
    test::ManualTimerSource timers;
    std::unique_ptr<BottomSheetDemoState> state;
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<TraceChunkBrowser> browser;
};

} // namespace

TEST_F(BrowserTest, PauseShowsTheNewestChunkOldestOnTopAndRunRestoresTheMode) {
    ASSERT_EQ(state->chunkStore().chunkCount(), 5);
    state->setFixedMode(true);

    browser->runPause();
    EXPECT_EQ(state->runPauseIndex(), 1);
    EXPECT_TRUE(state->tracePaused());
    EXPECT_FALSE(state->fixedMode());
    EXPECT_TRUE(state->savedFixedMode());
    EXPECT_TRUE(view->columnFilterShown);
    EXPECT_EQ(view->sortClears, 1);
    EXPECT_EQ(view->firstPages, 1);
    EXPECT_EQ(chunkIndex(), 4);
    EXPECT_EQ(view->shownTimes(), chunkTimes(4));

    // Records keep arriving while paused; they wait.
    const qsizetype waiting = state->pendingRows().size();
    state->onLiveRecord(test::liveRecord("0x2B0(RX0)", "02"));
    EXPECT_EQ(state->pendingRows().size(), waiting + 1);
    EXPECT_EQ(view->shownTimes(), chunkTimes(4));

    browser->runPause();
    EXPECT_EQ(state->runPauseIndex(), 0);
    EXPECT_FALSE(state->tracePaused());
    EXPECT_TRUE(state->fixedMode());
    EXPECT_FALSE(view->columnFilterShown);
}

TEST_F(BrowserTest, PauseWithoutAStoredChunkDoesNothing) {
    test::ManualTimerSource otherTimers;
    BottomSheetDemoState empty({"1A0"}, otherTimers, [] { return qint64(0); });
    RecordingView emptyView(empty);
    TraceChunkBrowser emptyBrowser(empty, emptyView);
    emptyBrowser.runPause();
    EXPECT_EQ(empty.runPauseIndex(), 0);
    EXPECT_EQ(emptyView.refreshes, 0);
    // Without chunks the oldest jump and go to time stamp do nothing, the newest jump shows the
    // chunk being filled.
    empty.onLiveRecord(test::liveRecord("0x1A0(RX0)", "01"));
    emptyBrowser.jumpToOldest();
    emptyBrowser.goToTimeStamp();
    EXPECT_EQ(emptyView.refreshes, 0);
    EXPECT_TRUE(emptyView.offered.isEmpty());
    emptyBrowser.jumpToNewest();
    EXPECT_EQ(emptyView.shown.size(), 1);
}

TEST_F(BrowserTest, SteppingUpPastTheNewestKeepsTheRowsAndSteppingDownReturns) {
    browser->runPause();
    browser->stepUp();
    EXPECT_EQ(chunkIndex(), 5);
    EXPECT_EQ(view->shownTimes(), chunkTimes(4));

    browser->stepDown();
    EXPECT_EQ(chunkIndex(), 4);
    // Filtered in arrival order: the grid lists the newest on top.
    QStringList newestFirst = chunkTimes(4);
    std::reverse(newestFirst.begin(), newestFirst.end());
    EXPECT_EQ(view->shownTimes(), newestFirst);
    EXPECT_EQ(view->sortClears, 3);
}

TEST_F(BrowserTest, SteppingDownFromChunkOneKeepsTheRowsAndOnlyTheLongPressReachesChunkZero) {
    browser->runPause();
    state->setChunkIndex(1);
    const QStringList before = view->shownTimes();
    browser->stepDown();
    EXPECT_EQ(chunkIndex(), 0);
    EXPECT_EQ(view->shownTimes(), before);

    browser->jumpToOldest();
    EXPECT_EQ(chunkIndex(), 0);
    QStringList newestFirst = chunkTimes(0);
    std::reverse(newestFirst.begin(), newestFirst.end());
    EXPECT_EQ(view->shownTimes(), newestFirst);

    browser->jumpToNewest();
    EXPECT_EQ(chunkIndex(), 4);
    EXPECT_EQ(view->shownTimes().first(), timeText(4, 99));
}

TEST_F(BrowserTest, AStepOverHiddenChunksGoesOnUntilItHasAHundredRecords) {
    state->setFilterFlags({"0", "1"}); // 1A0 hidden: chunks 1 and 2 show nothing
    browser->runPause();
    state->setChunkIndex(0);
    browser->stepUp();
    EXPECT_EQ(chunkIndex(), 3);
    EXPECT_EQ(view->shownTimes(), chunkTimes(3));

    // Downwards from chunk 3 only hidden chunks lie before chunk 0: the rows stay.
    browser->stepDown();
    EXPECT_EQ(chunkIndex(), 0);
    EXPECT_EQ(view->shownTimes(), chunkTimes(3));
}

TEST_F(BrowserTest, AStepGoesOnWhenTheGridsColumnFilterHidesTheWholeBatch) {
    browser->runPause();
    state->setChunkIndex(0);
    // The grid's filter hides every record of minute 1 (chunk 1).
    view->rejects = [](const trace_grid::Row& row) { return row.cells.value(1).mid(3, 2) == "01"; };
    browser->stepUp();
    EXPECT_EQ(chunkIndex(), 2);
    EXPECT_EQ(view->shownTimes(), chunkTimes(2));
    EXPECT_EQ(view->firstPages, 2); // pause, then once after the step's last try
}

// Connected while a loaded file is shown: live records go on into the store after the file's
// chunks, but browsing stays within the file until the trace runs again.
TEST_F(BrowserTest, BrowsingALoadedFileNeverStepsIntoLiveChunksStoredAfterIt) {
    QList<StoredRecord> file; // three chunks, in minutes 20 to 22
    for (int c = 20; c < 23; ++c)
        for (int i = 0; i < 100; ++i)
            file.append(StoredRecord(test::liveRecord(QStringLiteral("0x1A0"), QStringLiteral("01"),
                                                      QStringLiteral("00:00:00.001"), timeOf(c, i)),
                                     {}));
    state->onBulkRecords(file);
    ASSERT_TRUE(state->tracePaused());
    for (int i = 0; i < 200; ++i) // two live chunks stored after the file's
        state->onLiveRecord(test::liveRecord(QStringLiteral("0x2B0(RX0)"), QStringLiteral("02"),
                                             QStringLiteral("00:00:00.001"), timeOf(30, i)));
    ASSERT_EQ(state->chunkStore().chunkCount(), 5);

    browser->jumpToNewest();
    EXPECT_EQ(chunkIndex(), 2);
    EXPECT_EQ(view->shownTimes().first(), timeText(22, 99));

    browser->stepUp(); // one past the file's last chunk: the rows stay
    EXPECT_EQ(chunkIndex(), 3);
    EXPECT_EQ(view->shownTimes().first(), timeText(22, 99));

    browser->stepDown();
    EXPECT_EQ(chunkIndex(), 2);
    EXPECT_EQ(view->shownTimes().first(), timeText(22, 99));

    browser->goToTimeStamp(); // cancelled
    EXPECT_EQ(view->offered, QStringList({timeText(20, 99), timeText(21, 99), timeText(22, 99)}));

    // Running again ends the file's view: a pause browses the recording, newest chunk first.
    browser->runPause();
    ASSERT_FALSE(state->tracePaused());
    browser->runPause();
    EXPECT_EQ(chunkIndex(), 4);
    EXPECT_EQ(view->shownTimes().last(), timeText(30, 199));
}

TEST_F(BrowserTest, FlagsMissingForKnownIdentifiersAreAddedAsShownBeforeFiltering) {
    state->setFilterFlags({});
    EXPECT_TRUE(state->noIdSelected());
    browser->runPause();
    EXPECT_EQ(state->filterFlags(), QStringList({"1", "1"}));
    EXPECT_EQ(view->shownTimes(), chunkTimes(4));
}

TEST_F(BrowserTest, GoToTimeStampOffersEachChunkEndAndShowsTheChosenRecordOnTop) {
    browser->runPause();
    view->answer = timeText(2, 99);
    browser->goToTimeStamp();
    // Four minutes between the first and last chunk: step 1, but fewer than 20 changes.
    EXPECT_EQ(view->offered, QStringList({timeText(0, 99), timeText(1, 99), timeText(2, 99),
                                          timeText(3, 99), timeText(4, 99)}));
    EXPECT_EQ(chunkIndex(), 2);
    QStringList newestFirst = chunkTimes(2);
    std::reverse(newestFirst.begin(), newestFirst.end());
    EXPECT_EQ(view->shownTimes(), newestFirst);

    // Cancelled, or a time no chunk ends with: nothing changes.
    const int refreshes = view->refreshes;
    view->answer.clear();
    browser->goToTimeStamp();
    view->answer = timeText(2, 50);
    browser->goToTimeStamp();
    EXPECT_EQ(view->refreshes, refreshes);
    EXPECT_EQ(chunkIndex(), 2);
}

TEST_F(BrowserTest, GoToTimeStampOfAHiddenRecordKeepsTheFirstPassingOneBeforeIt) {
    // Chunks 1 and 2 are all 1A0; hide it and ask for chunk 1's end: the search moves on to the
    // first chunk with a passing record, chunk 3.
    state->setFilterFlags({"0", "1"});
    browser->runPause();
    view->answer = timeText(1, 99);
    browser->goToTimeStamp();
    EXPECT_EQ(chunkIndex(), 3);
    // No record of chunk 3 equals or sorts before the answer: the chunk stays whole.
    EXPECT_EQ(view->shownTimes().size(), 100);
}

// A bus that rests between bursts of fewer than 100 frames stores a chunk per burst: a step down
// gathers several of them, and lists their records in time order as it lists one chunk's, newest
// on top. Burst b's frame k has time stamp b seconds and k milliseconds.
TEST(BrowsingShortChunks, AStepDownOverSeveralChunksListsTheirRecordsNewestOnTop) {
    const struct {
        int framesEach;
        int chunksListed; // the fewest that hold 100 records
    } cases[] = {{99, 2}, {30, 4}, {1, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "bursts of " << c.framesEach);
        test::TemporarySettings settings;
        test::ManualTimerSource timers;
        PrefService::setDouble(MEMORY_PREF_TAG, 1e9);
        BottomSheetDemoState state({"1A0"}, timers,
                                   [&] { return qint64(timers.elapsed().count()) * 1000; });
        const int bursts = c.chunksListed + 3;
        const auto timeOf = [](int burst, int frame) {
            return rec::timeOfDayText(qint64(burst) * 1'000'000 + frame * 1000);
        };
        for (int b = 0; b < bursts; ++b) {
            for (int k = 0; k < c.framesEach; ++k) {
                timers.advance(1ms);
                state.onLiveRecord(test::liveRecord(
                    QStringLiteral("0x1A0(RX0)"), QStringLiteral("01"),
                    QStringLiteral("00:00:00.001"), qint64(b) * 1'000'000 + k * 1000));
            }
            timers.advance(600ms); // the silence stores the burst
        }
        ASSERT_EQ(state.chunkStore().chunkCount(), bursts);
        RecordingView view(state);
        TraceChunkBrowser browser(state, view);
        browser.runPause(); // on the newest burst

        browser.stepDown();
        QStringList expected;
        for (int b = bursts - 2; b > bursts - 2 - c.chunksListed; --b)
            for (int k = c.framesEach - 1; k >= 0; --k)
                expected.append(timeOf(b, k));
        EXPECT_EQ(view.shownTimes(), expected);
    }
}

TEST(TimeStampLabels, StepWidthFollowsTheMinuteSpan) {
    const std::pair<int, int> cases[] = {{0, 20}, {1, 20}, {2, 1}, {20, 1},
                                         {21, 5}, {55, 5}, {59, 5}};
    for (const auto& [span, width] : cases)
        EXPECT_EQ(TraceChunkBrowser::timeStampStepWidth(span), width) << span;
    EXPECT_EQ(TraceChunkBrowser::minuteOf(u"10:58:01.123"), 58);
    EXPECT_EQ(TraceChunkBrowser::minuteOf(u""), -1);
}

TEST(TimeStampLabels, MinuteChangesAreOfferedOnceThereAreTwentyOfThem) {
    // First and last chunk end in the same minute: step 20; every neighbour moves 30 minutes.
    QStringList chunkEnds;
    for (int hour = 0; hour < 21; ++hour)
        chunkEnds.append(QStringLiteral("%1:%2:00.000")
                             .arg(hour, 2, 10, QLatin1Char('0'))
                             .arg(hour % 2 * 30, 2, 10, QLatin1Char('0')));
    const QStringList labels = TraceChunkBrowser::timeStampLabels(chunkEnds);
    ASSERT_EQ(labels.size(), 20);
    EXPECT_EQ(labels.first(), QStringLiteral("00:00:00.000"));
    EXPECT_EQ(labels.last(), QStringLiteral("19:30:00.000"));

    // Minutes 58 and 3 at the ends: span 55, step 5; one-minute moves give no label, so every
    // chunk end is offered, duplicates included.
    const QStringList few{"10:58:00.000", "10:59:00.000", "10:59:00.000", "11:03:00.000"};
    EXPECT_EQ(TraceChunkBrowser::timeStampLabels(few),
              QStringList({"10:58:00.000", "10:59:00.000", "10:59:00.000", "11:03:00.000"}));
}

// The rows listed came from the chunks from `oldest` to `newest`; the store holds the chunks from
// its first id on, and saves wrote spans of ids: a listed chunk neither held nor written is lost.
TEST(ListedChunksTest, AListedChunkIsLostWhenNeitherHeldNorWritten) {
    WrittenChunks written;
    written.add(10, 14); // a save of chunks 10 to 13
    written.add(14, 16); // the next save, right after: 14 and 15
    written.add(20, 22); // a save once the limit had pushed out 16 to 19
    using Lost = ListedChunks::Lost;
    const struct {
        quint64 oldest;
        quint64 newest;
        quint64 firstHeld;
        Lost lost;
    } cases[] = {
        {5, 5, 5, Lost::None},    // held
        {5, 5, 6, Lost::All},     // pushed out, no save before
        {4, 6, 6, Lost::Some},    // 4 and 5 pushed out, 6 held
        {10, 15, 30, Lost::None}, // written by two saves in a row
        {9, 10, 30, Lost::Some},  // 9 pushed out before the first save
        {13, 17, 30, Lost::Some}, // 16 and 17 pushed out between two saves
        {16, 19, 30, Lost::All},
        {18, 25, 22, Lost::Some}, // 18 and 19 lost, 20 and 21 written, 22 on held
        {20, 23, 22, Lost::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListedChunks({c.oldest, c.newest}).lostFrom(c.firstHeld, written), c.lost)
            << c.oldest << " to " << c.newest << ", held from " << c.firstHeld;
}
