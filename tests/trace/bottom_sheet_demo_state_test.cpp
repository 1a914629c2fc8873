#include "trace/bottom_sheet_demo_state.h"

#include "support/manual_timer_source.h"
#include "support/qt_print.h"
#include "support/temporary_settings.h"
#include "trace/trace_file_format.h"
#include "trace/trace_file_loader.h"
#include "trace/trace_keys.h"
#include "trace_test_records.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>

using namespace velmar;
using namespace std::chrono_literals;
namespace rec = velmar::trace_record;

namespace {

class SheetTest : public ::testing::Test {
protected:
    SheetTest() { PrefService::setDouble(MEMORY_PREF_TAG, 1e9); }

    std::unique_ptr<BottomSheetDemoState> makeSheet(QStringList ids = {"1A0", "2B0"}) {
        return std::make_unique<BottomSheetDemoState>(
            std::move(ids), timers, [this] { return qint64(timers.elapsed().count()) * 1000; });
    }
    // Delivers a record after `gap` of silence.
    void deliver(BottomSheetDemoState& sheet, const TraceRecord& record,
                 std::chrono::milliseconds gap = 1ms) {
        timers.advance(gap);
        sheet.onLiveRecord(record);
    }

    test::TemporarySettings settings;
    test::ManualTimerSource timers;
};

TraceRecord frame(const char* data, const char* delta = "00:00:00.100",
                  const char* key = "0x1A0(RX0)") {
    return test::liveRecord(QLatin1String(key), QLatin1String(data), QLatin1String(delta));
}

// The records of a CAN trace file of `lines` lines of 1A0, line i with time stamp i * 1000.
TraceChunk loadedFile(int lines) {
    QByteArray text = trace_file::header(false);
    for (int i = 0; i < lines; ++i)
        text += "1A0/" + QByteArray::number(i * 1000) + "/01/////\n";
    return *trace_file::read(text, {});
}

} // namespace

TEST_F(SheetTest, ChangeListMarksBytesThatDifferFromTheSameKeysLastFrame) {
    auto sheet = makeSheet();
    deliver(*sheet, frame("11-22-33"));
    deliver(*sheet, frame("11-23-33"));
    deliver(*sheet, frame("11-22"));                            // compares positions 0 and 1 only
    deliver(*sheet, frame("AA", "00:00:00.100", "0x1A0(TX0)")); // another record key: first frame
    deliver(*sheet, frame("11-22-44", "00:00:01.000000"));      // 0 ms part: no marks live

    const StoredRecordsView rows = sheet->chunkStore().fillingChunk();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].changeList(), QString());
    EXPECT_EQ(rows[1].changeList(), QStringLiteral("1"));
    EXPECT_EQ(rows[2].changeList(), QStringLiteral("1"));
    EXPECT_EQ(rows[3].changeList(), QString());
    EXPECT_EQ(rows[4].changeList(), QString());
}

TEST(SheetIdentifierKey, IsTheRecordKeyBeforeItsBracketWithEveryHexPrefixRemoved) {
    const std::pair<const char*, const char*> cases[] = {
        {"0x1A0(RX0)", "1A0"}, {"0x1A0", "1A0"}, {"1A0", "1A0"},
        {"0x0x12(TX1)", "12"}, {"00x1", "01"},   {"0x10x2(RX0)", "12"},
        {"0x(RX0)", ""},       {"x0x", "x"},     {"", ""},
        {"(0x1)", ""},
    };
    std::string scratch;
    for (const auto& [recordKey, identifierKey] : cases)
        EXPECT_EQ(trace_record::identifierKeyOf(recordKey, scratch), QByteArrayView(identifierKey))
            << recordKey;
}

TEST_F(SheetTest, HundredRecordsMakeAChunkAndSilenceStoresAShortOne) {
    auto sheet = makeSheet();
    for (int i = 0; i < 199; ++i)
        deliver(*sheet, frame("01"));
    EXPECT_EQ(sheet->chunkStore().chunkCount(), 1);
    EXPECT_EQ(sheet->chunkStore().fillingChunk().size(), 99);

    QSignalSpy refreshes(sheet.get(), &BottomSheetDemoState::traceListUpdate);
    timers.advance(499ms);
    EXPECT_EQ(sheet->chunkStore().chunkCount(), 1);
    timers.advance(1ms);
    ASSERT_EQ(sheet->chunkStore().chunkCount(), 2);
    EXPECT_EQ(sheet->chunkStore().chunks()[1].size(), 99);
    EXPECT_EQ(refreshes.count(), 1);
    timers.advance(2s); // the time-out runs once per silence
    EXPECT_EQ(refreshes.count(), 1);
}

TEST_F(SheetTest, RefreshesOncePerHalfSecondOfArrivalTime) {
    auto sheet = makeSheet();
    QSignalSpy refreshes(sheet.get(), &BottomSheetDemoState::traceListUpdate);
    for (int i = 0; i < 100; ++i)
        deliver(*sheet, frame("01"), 5ms); // 500 ms summed after 100 frames (first sum from -1)
    EXPECT_EQ(refreshes.count(), 0);
    deliver(*sheet, frame("01"), 5ms);
    ASSERT_EQ(refreshes.count(), 1);
    EXPECT_EQ(refreshes[0][0].toBool(), false);
    EXPECT_EQ(sheet->displayRows().size(), 101);
    EXPECT_TRUE(sheet->pendingRows().isEmpty());
    // Newest row first, flags of the bus model respected.
    EXPECT_EQ(sheet->rowsForRefresh(false, false).size(), 101);
}

TEST_F(SheetTest, PausedTraceStoresButNeverRefreshesAndBoundsWaitingRows) {
    auto sheet = makeSheet();
    sheet->setTracePaused(true);
    QSignalSpy refreshes(sheet.get(), &BottomSheetDemoState::traceListUpdate);
    for (int i = 0; i < 1500; ++i)
        deliver(*sheet, frame("01"), 10ms);
    EXPECT_EQ(refreshes.count(), 0);
    EXPECT_EQ(sheet->chunkStore().chunkCount(), 15);
    EXPECT_EQ(sheet->pendingRows().size(), BottomSheetDemoState::MAX_PENDING_ROWS);
}

TEST_F(SheetTest, RunningTraceHandsTheGridOnlyTheNewestWaitingRowsAndStoresAll) {
    auto sheet = makeSheet();
    QSignalSpy refreshes(sheet.get(), &BottomSheetDemoState::traceListUpdate);
    // A burst within one refresh period: 1999 frames, then 551 more.
    for (int i = 0; i < 2550; ++i) {
        sheet->onLiveRecord(test::liveRecord("0x1A0(RX0)", "01", "00:00:00.100", i));
        if (i == 1998) {
            EXPECT_EQ(sheet->pendingRows().size(), BottomSheetDemoState::MAX_PENDING_ROWS);
        }
    }
    EXPECT_EQ(refreshes.count(), 0);
    timers.advance(500ms); // the silence refreshes
    ASSERT_EQ(refreshes.count(), 1);
    EXPECT_EQ(sheet->chunkStore().chunkCount(), 26); // the last one of 50 records
    const TraceChunk& shown = sheet->displayRows();
    ASSERT_EQ(shown.size(), BottomSheetDemoState::MAX_PENDING_ROWS);
    EXPECT_EQ(shown.first().field(rec::RawTimeStamp), QStringLiteral("1550"));
    EXPECT_EQ(shown.last().field(rec::RawTimeStamp), QStringLiteral("2549"));
    const QList<trace_grid::Row> rows = sheet->rowsForRefresh(false, false);
    ASSERT_EQ(rows.size(), BottomSheetDemoState::MAX_PENDING_ROWS);
}

TEST_F(SheetTest, MemoryLimitDropsOldestChunksAndKeepsTheBrowsingIndexOnItsChunk) {
    // A limit small enough for each chunk to have a block of its own, as under the one below.
    PrefService::setDouble(MEMORY_PREF_TAG, 100'000);
    auto sheet = makeSheet();
    sheet->setTracePaused(true);
    for (int i = 0; i < 300; ++i)
        deliver(*sheet, frame("01"));
    ASSERT_EQ(sheet->chunkStore().chunkCount(), 3);
    const qint64 threeChunks = sheet->chunkStore().memoryUsed();

    // A limit of about three chunks: each further chunk drops the oldest one.
    PrefService::setDouble(MEMORY_PREF_TAG, double(threeChunks) + 10);
    auto limited = makeSheet();
    limited->setTracePaused(true);
    for (int i = 0; i < 300; ++i)
        deliver(*limited, frame("01"));
    limited->setChunkIndex(1); // browsing the middle chunk
    const StoredRecord browsed = limited->chunkStore().chunks()[1].first().ownCopy();
    for (int i = 0; i < 100; ++i)
        deliver(*limited, frame("01"));
    EXPECT_EQ(limited->chunkStore().chunkCount(), 3);
    EXPECT_EQ(limited->heldRecordCount(), 300); // of the 400 delivered
    EXPECT_LE(limited->chunkStore().memoryUsed(), threeChunks + 10);
    ASSERT_EQ(limited->chunkStore().chunkIndex(), 0);
    EXPECT_EQ(limited->chunkStore().chunks()[0].first(), browsed);
    EXPECT_GT(limited->chunkStore().memoryFill(), 0.9);
}

// The line names the live records the latest Save All wrote until the trace runs again or a file
// is loaded: a save that ends after either is no longer named. Its file is written all the same,
// and its chunks leave the store.
TEST_F(SheetTest, ASaveThatEndsAfterALoadOrARunIsNotNamed) {
    QByteArray text = trace_file::header(false);
    for (int i = 0; i < 120; ++i)
        text += "1A0/" + QByteArray::number(i * 1000) + "/01/////\n";
    const std::optional<TraceChunk> file = trace_file::read(text, {});
    ASSERT_TRUE(file.has_value());
    const std::pair<const char*, std::function<void(BottomSheetDemoState&)>> meanwhile[] = {
        {"nothing", [](BottomSheetDemoState&) {}},
        {"a run", [](BottomSheetDemoState& s) { s.setTracePaused(false); }},
        {"a load", [&](BottomSheetDemoState& s) { s.onBulkRecords(*file, "bench.csv"); }}};
    for (const auto& [name, action] : meanwhile) {
        SCOPED_TRACE(name);
        auto sheet = makeSheet();
        for (int i = 0; i < 300; ++i)
            deliver(*sheet, frame("01"));
        sheet->setTracePaused(true);
        const ChunkLease lent = sheet->recording().lendChunksToSave(QStringLiteral("saved.csv"));
        ASSERT_EQ(lent.recordCount(), 300);
        action(*sheet);
        sheet->recording().saveWritten();
        sheet->publishHeldCounts();
        const bool named = std::string_view(name) == "nothing";
        EXPECT_EQ(sheet->heldCounts().liveSaved, named ? 300 : 0);
        EXPECT_EQ(sheet->heldCounts().liveSavedTo, named ? QStringLiteral("saved.csv") : QString());
        EXPECT_EQ(sheet->chunkStore().liveRecordCount(), 0);
    }
}

// The live records held are those no save has written: what closing the window would discard.
TEST_F(SheetTest, TheUnsavedCountFollowsStoringDroppingSavingAndLoading) {
    auto sheet = makeSheet();
    const auto unsaved = [&] { return sheet->chunkStore().liveRecordCount(); };
    for (int i = 0; i < 100; ++i)
        deliver(*sheet, frame("01"));
    // A save of the first chunk, written while further records come; then a silence stores the
    // 50 being filled.
    const ChunkLease saved = sheet->recording().lendChunksToSave(QStringLiteral("saved.csv"));
    ASSERT_EQ(saved.recordCount(), 100);
    for (int i = 0; i < 150; ++i)
        deliver(*sheet, frame("01"));
    EXPECT_EQ(unsaved(), 250);
    const qint64 oneChunk = sheet->chunkStore().chunks().front().heapBytes();
    sheet->recording().saveWritten();
    EXPECT_EQ(unsaved(), 150);
    timers.advance(500ms);
    ASSERT_EQ(sheet->chunkStore().chunkCount(), 2);
    EXPECT_EQ(unsaved(), 150);

    // A loaded file's records are on disk; live ones stored beside them are not.
    QByteArray text = trace_file::header(false);
    for (int i = 0; i < 120; ++i)
        text += "1A0/" + QByteArray::number(i * 1000) + "/01/////\n";
    const auto file = trace_file::read(text, {});
    ASSERT_TRUE(file.has_value());
    sheet->onBulkRecords(*file);
    EXPECT_EQ(unsaved(), 0);
    EXPECT_FALSE(sheet->holdsUnsavedRecords());
    for (int i = 0; i < 130; ++i)
        deliver(*sheet, frame("01"));
    EXPECT_EQ(unsaved(), 130);
    EXPECT_TRUE(sheet->holdsUnsavedRecords());

    // Under a limit of about two chunks the oldest go, and with them their count.
    PrefService::setDouble(MEMORY_PREF_TAG, double(2 * oneChunk + 200));
    sheet = makeSheet();
    for (int i = 0; i < 500; ++i)
        deliver(*sheet, frame("01"));
    const TraceChunkStore& store = sheet->chunkStore();
    ASSERT_LT(store.chunkCount(), 5);
    EXPECT_EQ(unsaved(), 100 * store.chunkCount() + store.fillingChunk().size());
}

// A loaded file goes under the memory limit as live records do, whether or not its last chunk is
// full, and the fill shown follows.
TEST_F(SheetTest, ALoadedFileIsHeldUnderTheMemoryLimit) {
    const TraceChunk hundred = loadedFile(100);
    const qint64 oneChunk = PackedChunk(hundred).heapBytes();
    // Room for one chunk of 100 records and 100 bytes more: a second chunk of 30 does not fit.
    const qint64 limit = oneChunk + 100;
    PrefService::setDouble(MEMORY_PREF_TAG, double(limit));
    const struct {
        int lines;
        qsizetype held; // the newest chunk's records
    } cases[] = {{200, 100}, {300, 100}, {230, 30}};
    for (const auto& c : cases) {
        auto sheet = makeSheet();
        sheet->onBulkRecords(loadedFile(c.lines));
        const TraceChunkStore& store = sheet->chunkStore();
        ASSERT_EQ(store.chunkCount(), 1) << c.lines;
        EXPECT_EQ(sheet->heldRecordCount(), c.held) << c.lines;
        // Nothing of the chunks dropped stays counted: as much as a store of the held records
        // alone.
        TraceChunkStore held;
        held.setMemoryLimit(limit);
        const TraceChunk newest = loadedFile(c.lines).last(c.held);
        held.storeRecords(std::span(newest.constData(), size_t(newest.size())));
        EXPECT_EQ(store.memoryUsed(), held.memoryUsed()) << c.lines;
        EXPECT_DOUBLE_EQ(store.memoryFill(), double(store.memoryUsed()) / double(limit)) << c.lines;
    }
}

// A limit below one chunk (the settings page takes 0 MB) keeps a loaded file's newest chunk, and
// the sheet shows that chunk's rows, never those of a chunk the limit dropped.
TEST_F(SheetTest, ALimitBelowOneChunkKeepsALoadedFilesNewestChunkAndShowsIt) {
    const struct {
        double limit;
        int lines;
        int held; // the records of the file's last chunk
    } cases[] = {{0, 230, 30}, {1000, 230, 30}, {0, 300'000, 100}, {1000, 300'000, 100}};
    QHash<int, TraceChunk> files;
    for (const auto& c : cases) {
        const QString name = QStringLiteral("limit %1, %2 lines").arg(c.limit).arg(c.lines);
        SCOPED_TRACE(name.toStdString());
        if (!files.contains(c.lines))
            files.insert(c.lines, loadedFile(c.lines));
        PrefService::setDouble(MEMORY_PREF_TAG, c.limit);
        auto sheet = makeSheet();
        TraceChunkStore store;
        store.setMemoryLimit(qint64(c.limit));
        const TraceChunk& file = files[c.lines];
        EXPECT_EQ(store.storeRecords(std::span(file.constData(), size_t(file.size()))),
                  c.lines - c.held);

        sheet->onBulkRecords(file);
        ASSERT_EQ(sheet->chunkStore().chunkCount(), 1);
        EXPECT_EQ(sheet->browsableChunkCount(), 1);
        EXPECT_EQ(sheet->heldRecordCount(), c.held);
        const TraceChunk& shown = sheet->displayRows();
        ASSERT_EQ(shown.size(), c.held);
        EXPECT_EQ(shown.first().field(rec::RawTimeStamp),
                  QString::number(qint64(c.lines - c.held) * 1000));
        EXPECT_EQ(shown.last().field(rec::RawTimeStamp),
                  QString::number(qint64(c.lines - 1) * 1000));
        EXPECT_EQ(sheet->rowsForRefresh(true, false).size(), c.held);
    }
}

// Under a limit of 0 the live intake holds the newest full chunk, each full chunk replacing the
// one before, so that there is a chunk to pause on.
TEST_F(SheetTest, ALimitOfZeroHoldsTheNewestFullChunkOfTheLiveIntake) {
    PrefService::setDouble(MEMORY_PREF_TAG, 0);
    auto sheet = makeSheet();
    const TraceChunkStore& store = sheet->chunkStore();
    for (int i = 0; i < 250; ++i) {
        timers.advance(1ms);
        sheet->onLiveRecord(test::liveRecord("0x1A0(RX0)", "01", "00:00:00.100", i));
        if (i == 99) {
            EXPECT_EQ(store.chunkCount(), 1);
        }
    }
    ASSERT_EQ(store.chunkCount(), 1);
    EXPECT_EQ(store.chunks()[0].first().field(rec::RawTimeStamp), QStringLiteral("100"));
    EXPECT_EQ(store.fillingChunk().size(), 50);
    EXPECT_EQ(sheet->heldRecordCount(), 150);
    EXPECT_EQ(store.liveRecordCount(), 150);

    // A silence stores the 50 as a chunk of their own, which replaces the full one; the next full
    // chunk replaces the 50.
    timers.advance(500ms);
    ASSERT_EQ(store.chunkCount(), 1);
    EXPECT_EQ(store.chunks()[0].first().field(rec::RawTimeStamp), QStringLiteral("200"));
    EXPECT_EQ(store.liveRecordCount(), 50);
    for (int i = 250; i < 350; ++i)
        deliver(*sheet, test::liveRecord("0x1A0(RX0)", "01", "00:00:00.100", i));
    ASSERT_EQ(store.chunkCount(), 1);
    EXPECT_EQ(store.chunks()[0].first().field(rec::RawTimeStamp), QStringLiteral("250"));
    EXPECT_EQ(store.liveRecordCount(), 100);
}

TEST_F(SheetTest, FixedModeKeepsTheLastChangesMarksWhileItsCountdownRuns) {
    PrefService::setBool(TOOGLE_SCROLL_MODE, true);
    auto sheet = makeSheet();
    ASSERT_TRUE(sheet->fixedMode());
    deliver(*sheet, frame("00-00"));
    deliver(*sheet, frame("00-01", "00:00:01.500")); // countdown 3000/500 = 6
    ASSERT_EQ(sheet->fixedRows().size(), 1);
    EXPECT_EQ(sheet->fixedRows()[0].changeList(), QStringLiteral("1"));
    // Same data, another period: the row follows the frame but keeps the marks.
    deliver(*sheet, frame("00-01", "00:00:00.100"));
    EXPECT_EQ(sheet->fixedRows()[0].field(rec::DeltaTime), QStringLiteral("00:00:00.100"));
    EXPECT_EQ(sheet->fixedRows()[0].changeList(), QStringLiteral("1"));
    for (int i = 0; i < 6; ++i)
        deliver(*sheet, frame("00-01", "00:00:00.100"));
    // The countdown has run out: the row shows the frame's own (empty) change list again.
    deliver(*sheet, frame("00-01", "00:00:00.100"));
    EXPECT_EQ(sheet->fixedRows()[0].changeList(), QString());
}

// A stream of ever new identifiers must not grow the sheet's per-identifier state without bound:
// fixed mode keeps the rows of the newest keys, the filter list stops growing and keeps the flags
// the user set, and identifiers beyond the list are shown.
TEST_F(SheetTest, EverNewIdentifiersKeepFixedRowsAndTheFilterListBounded) {
    PrefService::setBool(TOOGLE_SCROLL_MODE, true);
    auto sheet = makeSheet();
    sheet->setFilterFlags({"0", "1"});
    const auto key = [](qsizetype i) {
        return "0x" + QByteArray::number(0x10000 + i, 16) + "(RX0)";
    };
    const qsizetype count = IDENTIFIERS_KEPT + 100;
    for (qsizetype i = 0; i < count; ++i)
        deliver(*sheet, frame("00", "00:00:00.100", key(i).constData()));
    deliver(*sheet, frame("11", "00:00:00.100", "0x1A0(RX0)"));

    EXPECT_LE(sheet->fixedRows().size(), IDENTIFIERS_KEPT);
    ASSERT_FALSE(sheet->fixedRows().isEmpty());
    EXPECT_EQ(sheet->fixedRows().last().field(rec::IdentifierKey),
              QString::fromLatin1(key(count - 1)));
    EXPECT_EQ(sheet->identifierKeys().size(), IDENTIFIERS_KEPT);
    EXPECT_EQ(sheet->filterFlags().value(0), QStringLiteral("0"));
    EXPECT_TRUE(sheet->isShown(QByteArray::number(0x10000 + count - 1, 16)));
    EXPECT_FALSE(sheet->isShown("1A0"));
}

// A flood of new identifiers fills fixed mode's rows: the rows updated longest ago make room, not
// those created first, so a key that keeps sending through the flood keeps its row.
TEST_F(SheetTest, AFloodOfNewIdentifiersDropsTheFixedRowsUpdatedLongestAgo) {
    PrefService::setBool(TOOGLE_SCROLL_MODE, true);
    auto sheet = makeSheet();
    const auto key = [](qsizetype i) {
        return "0x" + QByteArray::number(0x10000 + i, 16) + "(RX0)";
    };
    const auto heldKeys = [&] {
        QStringList keys;
        for (const StoredRecord& row : sheet->fixedRows())
            keys.append(row.field(rec::IdentifierKey));
        return keys;
    };
    // The steady key's row comes first; then new keys until the rows are full, the steady key
    // sending again after each.
    deliver(*sheet, frame("00", "00:00:00.100", "0x1A0(RX0)"));
    for (qsizetype i = 1; i < IDENTIFIERS_KEPT; ++i) {
        deliver(*sheet, frame("00", "00:00:00.100", key(i).constData()));
        deliver(*sheet, frame("00", "00:00:00.100", "0x1A0(RX0)"));
    }
    ASSERT_EQ(sheet->fixedRows().size(), IDENTIFIERS_KEPT);

    // One more key: the quarter of the rows updated longest ago, the flood's first 2,048 keys,
    // makes room.
    deliver(*sheet, frame("00", "00:00:00.100", key(IDENTIFIERS_KEPT).constData()));
    const QStringList held = heldKeys();
    ASSERT_EQ(held.size(), IDENTIFIERS_KEPT - IDENTIFIERS_KEPT / 4 + 1);
    // Still in order of first arrival.
    EXPECT_EQ(held.first(), QStringLiteral("0x1A0(RX0)"));
    EXPECT_EQ(held.value(1), QString::fromLatin1(key(IDENTIFIERS_KEPT / 4 + 1)));
    EXPECT_EQ(held.last(), QString::fromLatin1(key(IDENTIFIERS_KEPT)));
    EXPECT_FALSE(held.contains(QString::fromLatin1(key(1))));
    EXPECT_FALSE(held.contains(QString::fromLatin1(key(IDENTIFIERS_KEPT / 4))));

    // A row that makes room no longer follows its key's frames; the steady one does.
    deliver(*sheet, frame("22", "00:00:00.100", "0x1A0(RX0)"));
    EXPECT_EQ(sheet->fixedRows().first().field(rec::DataHex), QStringLiteral("22"));
}

TEST_F(SheetTest, NewIdentifierIsShownAtOnceAndHiddenOnesAreNotRouted) {
    auto sheet = makeSheet();
    QSignalSpy changed(sheet.get(), &BottomSheetDemoState::identifierKeysChanged);
    sheet->setFilterFlags({"0", "1"});
    deliver(*sheet, frame("01", "00:00:00.100", "0x1A0(RX0)"));
    deliver(*sheet, frame("01", "00:00:00.100", "0x7FF(RX0)"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(sheet->identifierKeys().last(), QStringLiteral("7FF"));
    EXPECT_EQ(sheet->filterFlags().last(), QStringLiteral("1"));
    ASSERT_EQ(sheet->pendingRows().size(), 1); // 1A0 is hidden: stored, not routed
    EXPECT_EQ(sheet->chunkStore().fillingChunk().size(), 2);
}

TEST_F(SheetTest, LoadReplacesTheStorePausesAndShowsTheFirstChunk) {
    auto sheet = makeSheet();
    for (int i = 0; i < 150; ++i)
        deliver(*sheet, frame("01"));
    QSignalSpy loading(sheet.get(), &BottomSheetDemoState::loadingShown);
    QSignalSpy refreshes(sheet.get(), &BottomSheetDemoState::traceListUpdate);

    // A load that starts and fails leaves the records as they were.
    sheet->onBulkRecords({});
    EXPECT_EQ(loading.last()[0].toBool(), true);
    sheet->onBulkRecords({TraceFileLoader::stopRecord()});
    EXPECT_EQ(loading.last()[0].toBool(), false);
    EXPECT_FALSE(sheet->tracePaused());
    EXPECT_EQ(sheet->chunkStore().chunkCount(), 1);
    EXPECT_EQ(sheet->chunkStore().fillingChunk().size(), 50);
    EXPECT_TRUE(sheet->holdsUnsavedRecords());

    // Lines one second apart: a delta time whose millisecond part is 0.
    QByteArray text = trace_file::header(false);
    for (int i = 0; i < 250; ++i)
        text += "1A0/" + QByteArray::number(i * 1'000'000) +
                (i % 2 ? "/01 02/////\n" : "/01 03/////\n");
    const auto file = trace_file::read(text, {});
    ASSERT_TRUE(file.has_value());
    sheet->onBulkRecords(*file);
    EXPECT_TRUE(sheet->tracePaused());
    ASSERT_EQ(sheet->chunkStore().chunkCount(), 3);
    EXPECT_EQ(sheet->chunkStore().chunks()[2].size(), 50);
    EXPECT_EQ(sheet->chunkStore().fillingChunk().size(), 0);
    EXPECT_EQ(sheet->displayRows().size(), 100);
    // Loaded records are marked even with a 0 ms part.
    EXPECT_EQ(sheet->displayRows()[1].changeList(), QStringLiteral("1"));
    ASSERT_EQ(refreshes.count(), 1);
    EXPECT_EQ(refreshes[0][0].toBool(), true);
    EXPECT_EQ(loading.last()[0].toBool(), false);
}

// The marks of a loaded file compare its own lines only, never the lines of a file loaded before.
TEST_F(SheetTest, ALoadedFilesFirstLinesAreNotMarkedAgainstTheFileBefore) {
    auto sheet = makeSheet();
    for (const char* data : {"11 22", "11 33"}) {
        const auto file = trace_file::read(trace_file::header(false) + "1A0/1000/" + data +
                                               "/////\n1A0/2000/" + data + "/////\n",
                                           {});
        ASSERT_TRUE(file.has_value());
        sheet->onBulkRecords(*file);
        ASSERT_EQ(sheet->displayRows().size(), 2);
        EXPECT_EQ(sheet->displayRows()[0].changeList(), QString()) << data;
        EXPECT_EQ(sheet->displayRows()[1].changeList(), QString()) << data;
    }
}

// A file may spell one identifier in upper and in lower case: the identifier filter lists each
// spelling.
TEST_F(SheetTest, ALoadedFileListsEachSpellingOfAnIdentifier) {
    auto sheet = makeSheet();
    const auto file = trace_file::read(trace_file::header(false) +
                                           "1A0/1000/01/////\n1a0/2000/01/////\n2b0/3000/01/////\n"
                                           "1a0/4000/01/////\n1A0/5000/01/////\n",
                                       {});
    ASSERT_TRUE(file.has_value());
    sheet->onBulkRecords(*file);
    EXPECT_EQ(sheet->identifierKeys(), (QStringList{"1A0", "2B0", "1a0", "2b0"}));
}

TEST_F(SheetTest, SheetSizeOpensAndCollapsesTheInformationArea) {
    auto sheet = makeSheet();
    const std::pair<QVariant, bool> cases[] = {
        {0, true}, {-1, true}, {1.0, false}, {QStringLiteral("x"), true}};
    for (const auto& [value, collapsed] : cases) {
        sheet->onSheetSize(value);
        EXPECT_EQ(sheet->sheetCollapsed(), collapsed) << value.toString().toStdString();
        EXPECT_EQ(PrefService::getBool(OPACITY_BOTTOM_SHEET), collapsed);
    }
}

TEST_F(SheetTest, BoxInformationAndNfcRecordsGoToTheirSignals) {
    auto sheet = makeSheet();
    QSignalSpy box(sheet.get(), &BottomSheetDemoState::boxInformationArrived);
    QSignalSpy nfc(sheet.get(), &BottomSheetDemoState::nfcProfileChanged);
    sheet->onLiveRecord({"ODHINFODATA", "a", "b"});
    sheet->onLiveRecord({"ODHINFODATANFCUID", "12:00:00.000", "04A1"});
    EXPECT_EQ(box.count(), 1);
    ASSERT_EQ(nfc.count(), 1);
    EXPECT_EQ(nfc[0][1].toString(), QStringLiteral("04A1"));
    EXPECT_EQ(sheet->chunkStore().fillingChunk().size(), 0);
}

// Frames 50 us apart (two saturated buses) still refresh the grid every 500 ms.
TEST_F(SheetTest, SaturatedBusRefreshesEveryHalfSecond) {
    qint64 micros = 0;
    BottomSheetDemoState sheet({"1A0"}, timers, [&] { return micros; });
    QSignalSpy refreshes(&sheet, &BottomSheetDemoState::traceListUpdate);
    for (int i = 0; i < 40'000; ++i) { // two seconds
        micros += 50;
        sheet.onLiveRecord(frame("01"));
    }
    EXPECT_EQ(refreshes.count(), 3);
}

// While records arrive the held counts are told once per HELD_COUNTS_PACE, however often a pause
// or a run has told them at once in between.
TEST_F(SheetTest, HeldCountsAreToldOncePerPaceWhileRecordsArrive) {
    auto sheet = makeSheet();
    // A frame every millisecond; a pause, a run and a pause again, each in the middle of a pace.
    for (int i = 0; i < 300; ++i) {
        deliver(*sheet, frame("01"));
        if (i % 100 == 50)
            sheet->setTracePaused(i != 150);
    }
    QList<qint64> toldAtMillis;
    QObject::connect(sheet.get(), &BottomSheetDemoState::heldCountsChanged, sheet.get(),
                     [&] { toldAtMillis.append(timers.elapsed().count()); });
    for (int i = 0; i < 1000; ++i)
        deliver(*sheet, frame("01"));
    // A second of frames: about ten times, never two within one pace.
    EXPECT_GE(toldAtMillis.size(), 9);
    for (qsizetype i = 1; i < toldAtMillis.size(); ++i) {
        EXPECT_GE(toldAtMillis[i] - toldAtMillis[i - 1], 100) << "told at " << toldAtMillis[i];
    }
}

namespace {

LiveFrame liveFrame(qint64 identifier, QList<quint8> data, qint64 timeStamp, qint64 timeOfDay,
                    qint64 delta, bool received = true, int channel = 0) {
    LiveFrame frame;
    frame.identifier = identifier;
    frame.data = QVarLengthArray<quint8, 64>(data.cbegin(), data.cend());
    frame.timeStamp = timeStamp;
    frame.timeOfDayMicros = timeOfDay;
    frame.deltaMicros = delta;
    frame.received = received;
    frame.channel = channel;
    frame.messageIndex = 0;
    return frame;
}

} // namespace

TEST_F(SheetTest, LiveFramesShowAndSaveTheTextsOfTheirNumbers) {
    const qint64 oneTwoThree = 3'723'004'000; // 01:02:03.004
    QList<quint8> twelve;
    for (quint8 b = 0; b < 12; ++b)
        twelve.append(b);
    LiveFrame error = liveFrame(0x2B0, {'N', 'O', 'A', 'N', 'S', 'W', 'E', 'R'}, 3000,
                                oneTwoThree + 2000, 1'000'000);
    error.dataShown = false;
    LiveFrame lin = liveFrame(0x3C, {0x01, 0xC8}, 5000, oneTwoThree + 4000, 10'000);
    lin.linTexts = {"750us", "19230.77 (0.31%)", "1300us", "500us", "08"};

    struct Case {
        LiveFrame frame;
        QStringList cells; // scroll mode, newest row last here
        QByteArray line;
    };
    const QString ascii12 = [] {
        QStringList bytes;
        for (char16_t b = 0; b < 12; ++b)
            bytes.append(QString(QChar(b)));
        return bytes.join(u'-');
    }();
    const Case cases[] = {
        {liveFrame(0x1A0, {0x11, 0x22}, 1000, oneTwoThree, 100'000),
         {"00:00:00.100", "01:02:03.004", "0x1A0(RX0)", "2", "11-22", "\x11-\"", "17-34",
          "10001-100010"},
         "1A0/1000/11 22/////\n"},
        // CAN FD, sent on channel 1, an extended identifier unknown to the database.
        {liveFrame(0x18DAF110, twelve, 2000, oneTwoThree + 500, 250, false, 1),
         {"00:00:00.000250", "01:02:03.004500", "0x18DAF110(TX1)", "12",
          "00-01-02-03-04-05-06-07-08-09-0A-0B", ascii12, "0-1-2-3-4-5-6-7-8-9-10-11",
          "00-01-10-11-100-101-110-111-1000-1001-1010-1011"},
         "18DAF110/2000/00 01 02 03 04 05 06 07 08 09 0A 0B/////\n"},
        // A receive error keeps its byte count only.
        {error,
         {"00:00:01.000", "01:02:03.006", "0x2B0(RX0)", "8", "", "", "", ""},
         "2B0/3000//////\n"},
        // The same key again: the changed byte is marked.
        {liveFrame(0x1A0, {0x11, 0x23}, 4000, oneTwoThree + 3000, 100'000),
         {"00:00:00.100", "01:02:03.007", "0x1A0(RX0)**", "2", "11-23**", "\x11-#", "17-35",
          "10001-100011"},
         "1A0/4000/11 23/////\n"},
    };

    auto sheet = makeSheet();
    for (const Case& c : cases)
        sheet->onLiveFrame(c.frame);
    timers.advance(500ms); // the silence shows the rows
    const QList<trace_grid::Row> rows = sheet->rowsForRefresh(false, false);
    ASSERT_EQ(rows.size(), std::size(cases));
    QByteArray file = "Message ID(HEX)/TimeStamp(us)/Message Data(HEX)\n";
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(rows[qsizetype(std::size(cases) - 1 - i)].cells, cases[i].cells) << i;
        file += cases[i].line;
    }
    EXPECT_EQ(trace_file::fileText(sheet->chunkStore().lendChunks(), false), file);

    // A LIN frame: its five texts in the LIN columns and fields.
    auto linSheet = makeSheet();
    linSheet->onLiveFrame(lin);
    timers.advance(500ms);
    const QList<trace_grid::Row> linRows = linSheet->rowsForRefresh(false, true);
    ASSERT_EQ(linRows.size(), 1);
    EXPECT_EQ(linRows[0].cells,
              (QStringList{"00:00:00.010", "01:02:03.008", "0x3C(RX0)", "2", "01-C8",
                           QStringLiteral("\x01-\u00C8"), "1-200", "01-11001000", "08", "750us",
                           "1300us", "500us", "19230.77 (0.31%)"}));
    EXPECT_EQ(trace_file::fileText(linSheet->chunkStore().lendChunks(), true),
              QByteArray("Message ID(HEX)/TimeStamp(us)/Message Data(HEX)/checksum/BreakLength/"
                         "Header_Time/Response_Time/Lin_baud\n"
                         "3C/5000/01 C8/08/750us/1300us/500us/19230.77 (0.31%)\n"));
}

namespace {

// A sheet made over the records another sheet recorded into a store kept above both, as a page
// rebuild makes it.
class HeldRecordsTest : public SheetTest {
protected:
    // Stores `count` records through a first sheet whose life then ends: record i has time stamp
    // i, data i, and the key keys[i % keys.size()].
    void record(int count, const QStringList& keys, bool asFrames) {
        auto first = std::make_unique<BottomSheetDemoState>(
            QStringList{"1A0", "2B0"}, timers, [this] { return timers.elapsed().count() * 1000; },
            nullptr, recording);
        for (int i = 0; i < count; ++i) {
            timers.advance(1ms);
            const QString& key = keys[i % keys.size()];
            if (!asFrames) {
                first->onLiveRecord(test::liveRecord(
                    key, QStringLiteral("%1").arg(i % 256, 2, 16, QLatin1Char('0')).toUpper(),
                    QStringLiteral("00:00:00.100"), i));
                continue;
            }
            LiveFrame frame;
            frame.identifier = key.mid(2, 3).toLongLong(nullptr, 16);
            frame.received = key.contains(QLatin1String("RX"));
            frame.timeStamp = frame.timeOfDayMicros = i;
            frame.deltaMicros = 100'000;
            frame.data = {quint8(i % 256)};
            first->onLiveFrame(frame);
        }
        first->dispose();
    }
    std::unique_ptr<BottomSheetDemoState> rebuiltSheet() {
        return std::make_unique<BottomSheetDemoState>(
            QStringList{"1A0", "2B0"}, timers, [this] { return timers.elapsed().count() * 1000; },
            nullptr, recording);
    }
    static QStringList keysAndTimesOf(const TraceChunk& records) {
        QStringList shown;
        for (const StoredRecord& record : records)
            shown << record.field(rec::IdentifierKey) + u' ' + record.field(rec::RawTimeStamp);
        return shown;
    }

    std::shared_ptr<TraceRecording> recording = std::make_shared<TraceRecording>();
    TraceChunkStore* held = &recording->store();
};

} // namespace

TEST_F(HeldRecordsTest, ScrollModeListsTheNewestHeldRecordsWithoutHiddenIdentifiers) {
    for (const bool asFrames : {false, true}) {
        held->clear();
        // 10 stored chunks and 50 records being filled; 7FF is not in the database.
        record(1050, {"0x1A0(RX0)", "0x2B0(RX0)", "0x7FF(RX0)"}, asFrames);
        auto sheet = rebuiltSheet();
        sheet->setFilterFlags({"1", "0"}); // 2B0 hidden
        QSignalSpy refreshes(sheet.get(), &BottomSheetDemoState::traceListUpdate);
        sheet->showHeldRecords();

        ASSERT_EQ(refreshes.count(), 1);
        EXPECT_EQ(refreshes.first().first().toBool(), false);
        // The newest 600: time stamps 450 to 1049, in arrival order.
        ASSERT_EQ(sheet->displayRows().size(), 600);
        EXPECT_EQ(sheet->displayRows().first().field(rec::RawTimeStamp), QStringLiteral("450"));
        EXPECT_EQ(sheet->displayRows().last().field(rec::RawTimeStamp), QStringLiteral("1049"));
        EXPECT_EQ(sheet->identifierKeys(), (QStringList{"1A0", "2B0", "7FF"}));
        EXPECT_EQ(sheet->filterFlags(), (QStringList{"1", "0", "1"}));

        // The grid gets them newest on top; of every three records 2B0's stays out. (Each
        // record's data differs from its key's last: the keys carry the mark "**".)
        const QList<trace_grid::Row> rows = sheet->rowsForRefresh(false, false);
        ASSERT_EQ(rows.size(), 400) << asFrames;
        EXPECT_EQ(rows.first().cells[1], rec::timeOfDayText(1049)); // 1049 = 3 * 349 + 2: 7FF
        EXPECT_EQ(rows.first().cells[2], QStringLiteral("0x7FF(RX0)**"));
        EXPECT_EQ(rows[1].cells[2], QStringLiteral("0x1A0(RX0)**")); // 1047 = 3 * 349
        EXPECT_EQ(rows.last().cells[1], rec::timeOfDayText(450));    // 450 = 3 * 150: 1A0
    }
}

TEST_F(HeldRecordsTest, FixedModeListsTheNewestRecordOfEachKeyInTheOrderOfItsFirst) {
    for (const bool asFrames : {false, true}) {
        held->clear();
        // 3C0 sends only its first record, in the oldest chunk; 1A0 and 2B0 send in both
        // directions.
        record(1, {"0x3C0(RX0)"}, asFrames);
        record(1049, {"0x2B0(RX0)", "0x1A0(RX0)", "0x1A0(TX0)", "0x2B0(TX0)"}, asFrames);
        PrefService::setBool(TOOGLE_SCROLL_MODE, true);
        auto sheet = rebuiltSheet();
        ASSERT_TRUE(sheet->fixedMode());
        sheet->setFilterFlags({"1", "1"});
        QSignalSpy refreshes(sheet.get(), &BottomSheetDemoState::traceListUpdate);
        sheet->showHeldRecords();
        // A frame of 1A0(RX0) comes while the worker reads: its row is the newer one.
        deliver(*sheet, test::liveRecord(QStringLiteral("0x1A0(RX0)"), QStringLiteral("EE"),
                                         QStringLiteral("00:00:00.100"), 5000));
        ASSERT_TRUE(refreshes.wait(20'000));

        // The second recording's time stamps start again at 0: its record i (0 to 1048) has the
        // key at i % 4, so each key's newest is the largest such i. 1A0(RX0)'s row came live
        // first and stays.
        EXPECT_EQ(keysAndTimesOf(sheet->fixedRows()),
                  (QStringList{"0x1A0(RX0) 5000", "0x3C0(RX0) 0", "0x2B0(RX0) 1048",
                               "0x1A0(TX0) 1046", "0x2B0(TX0) 1047"}))
            << asFrames;
        EXPECT_EQ(sheet->identifierKeys(), (QStringList{"1A0", "2B0", "3C0"}));
        PrefService::setBool(TOOGLE_SCROLL_MODE, false);
    }
}

// The identifiers that the held records or a loaded file bring are told in one step: each telling
// costs the toolbar a pass over every flag, which for thousands of identifiers one by one would
// stop the window for long.
TEST_F(HeldRecordsTest, TheNewIdentifiersOfHeldRecordsOrOfALoadedFileAreToldOnce) {
    record(8, {"0x1A0(RX0)", "0x3C0(RX0)", "0x4D0(TX0)", "0x5E0(RX0)"}, false);
    for (const bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "fixed mode" : "scroll mode");
        PrefService::setBool(TOOGLE_SCROLL_MODE, fixed);
        auto sheet = rebuiltSheet();
        QSignalSpy told(sheet.get(), &BottomSheetDemoState::identifierKeysChanged);
        QSignalSpy refreshes(sheet.get(), &BottomSheetDemoState::traceListUpdate);
        sheet->showHeldRecords();
        if (fixed) { // the newest record of each key is found on a worker
            ASSERT_TRUE(refreshes.wait(20'000));
        }
        EXPECT_EQ(sheet->identifierKeys(), (QStringList{"1A0", "2B0", "3C0", "4D0", "5E0"}));
        EXPECT_EQ(told.count(), 1);
    }
    PrefService::setBool(TOOGLE_SCROLL_MODE, false);

    auto sheet = rebuiltSheet();
    QSignalSpy told(sheet.get(), &BottomSheetDemoState::identifierKeysChanged);
    const QByteArray text = trace_file::header(false) +
                            "2B0/1000/01/////\n6F0/2000/01/////\n1a0/3000/01/////\n"
                            "7A0/4000/01/////\n6F0/5000/01/////\n";
    for (int load = 0; load < 2; ++load) { // the second load lists nothing new
        const auto file = trace_file::read(text, {});
        ASSERT_TRUE(file.has_value());
        sheet->onBulkRecords(*file);
        EXPECT_EQ(sheet->identifierKeys(), (QStringList{"1A0", "2B0", "6F0", "1a0", "7A0"}));
        EXPECT_EQ(told.count(), 1) << load;
    }
}

TEST_F(HeldRecordsTest, AnEmptyStoreShowsNothing) {
    auto sheet = rebuiltSheet();
    QSignalSpy refreshes(sheet.get(), &BottomSheetDemoState::traceListUpdate);
    sheet->showHeldRecords();
    EXPECT_EQ(refreshes.count(), 0);
}

// Whatever the user did to the rows on show before the worker has found the held ones, the rows
// it found stay out: they would come back over a clear, or over another recording.
TEST_F(HeldRecordsTest, HeldRowsFoundAfterTheUserChangedTheRowsOnShowStayOut) {
    QByteArray fileText = trace_file::header(false);
    for (int i = 0; i < 10; ++i)
        fileText += "3C0/" + QByteArray::number(i * 1000) + "/01/////\n";
    const auto file = trace_file::read(fileText, {});
    ASSERT_TRUE(file.has_value());
    const auto run = [](BottomSheetDemoState& sheet) {
        sheet.setTracePaused(false);
        sheet.setFixedMode(sheet.savedFixedMode());
    };
    const std::pair<const char*, std::function<void(BottomSheetDemoState&)>> cases[] = {
        {"clear", [](BottomSheetDemoState& sheet) { sheet.clearDisplay(); }},
        {"scroll mode", [](BottomSheetDemoState& sheet) { sheet.toggleFixedMode(); }},
        {"scroll mode and back",
         [](BottomSheetDemoState& sheet) {
             sheet.toggleFixedMode();
             sheet.toggleFixedMode();
         }},
        {"pause and run",
         [&run](BottomSheetDemoState& sheet) {
             sheet.setSavedFixedMode(sheet.fixedMode());
             sheet.setFixedMode(false);
             sheet.setTracePaused(true);
             run(sheet);
         }},
        {"load and run",
         [&](BottomSheetDemoState& sheet) {
             sheet.onBulkRecords(*file);
             run(sheet);
         }},
        {"end", [](BottomSheetDemoState& sheet) { sheet.dispose(); }},
    };
    for (const auto& [name, act] : cases) {
        held->clear();
        record(300, {"0x1A0(RX0)", "0x2B0(RX0)"}, true);
        PrefService::setBool(TOOGLE_SCROLL_MODE, true); // a switch stores the mode
        auto sheet = rebuiltSheet();
        ASSERT_TRUE(sheet->fixedMode());
        sheet->showHeldRecords();
        act(*sheet); // before the answer, which comes through the event loop
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(20'000));
        QCoreApplication::processEvents(); // the worker's answer
        EXPECT_EQ(keysAndTimesOf(sheet->fixedRows()), QStringList()) << name;
    }
    PrefService::setBool(TOOGLE_SCROLL_MODE, false);
}
