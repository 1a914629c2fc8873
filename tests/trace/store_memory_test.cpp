#include "support/held_pool_threads.h"
#include "support/manual_timer_source.h"
#include "support/temporary_settings.h"
#include "support/wait_until.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/trace_file_format.h"
#include "trace/trace_keys.h"

#include "allocated_bytes.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <type_traits>

using namespace velmar;
using namespace std::chrono_literals;
namespace rec = velmar::trace_record;

namespace {

constexpr qint64 ONE_MB = 1024 * 1024;
// A rest longer than the silence time-out: each burst ends as a chunk of its own.
constexpr auto REST = 600ms;

// A sheet over a store kept above it, given live CAN frames of identifier 100 in bursts, a frame a
// millisecond within a burst. Frame n has time stamp n ms and eight data bytes of n.
class QuietBusTest : public ::testing::Test {
protected:
    QuietBusTest() { startSheet(ONE_MB); }

    // A new sheet over a new store limited to `limit` bytes.
    void startSheet(qint64 limit) {
        sheet.reset();
        recording = std::make_shared<TraceRecording>();
        store = &recording->store();
        frames = 0;
        rebuildPage(limit);
    }
    // A new sheet over the same store, as the page rebuilt after the limit was set to `limit`
    // bytes on the settings page.
    void rebuildPage(qint64 limit) {
        sheet.reset();
        PrefService::setDouble(MEMORY_PREF_TAG, double(limit));
        sheet = std::make_unique<BottomSheetDemoState>(
            QStringList{"100"}, timers, [this] { return qint64(timers.elapsed().count()) * 1000; },
            nullptr, recording);
    }

    void bursts(qint64 count, int framesEach) {
        for (qint64 b = 0; b < count; ++b) {
            send(framesEach);
            timers.advance(REST);
        }
    }
    // `count` frames a millisecond apart, the last ones left in the chunk being filled.
    void send(int count) {
        for (int f = 0; f < count; ++f) {
            timers.advance(1ms);
            LiveFrame frame;
            frame.identifier = 0x100;
            frame.received = true;
            frame.messageIndex = 0;
            frame.timeStamp = frames * 1000;
            frame.timeOfDayMicros = 43'200'000'000 + frame.timeStamp;
            frame.deltaMicros = 1000;
            for (int i = 0; i < 8; ++i)
                frame.data.append(quint8(frames >> (8 * i)));
            sheet->onLiveFrame(frame);
            ++frames;
        }
    }

    // The bytes the store really holds: what it gives back when it goes, after the sheet.
    qint64 allocatedByTheStore() {
        sheet.reset();
        const qint64 holding = test::allocatedBytes();
        store = nullptr;
        recording.reset();
        return holding - test::allocatedBytes();
    }

    test::TemporarySettings settings;
    test::ManualTimerSource timers;
    std::shared_ptr<TraceRecording> recording;
    TraceChunkStore* store = nullptr;
    std::unique_ptr<BottomSheetDemoState> sheet;
    qint64 frames = 0;
};

// A trace file's records: `lines` frames of identifier 1A0, a millisecond apart.
std::optional<TraceChunk> traceFileOf(int lines) {
    QByteArray text = trace_file::header(false);
    for (int i = 0; i < lines; ++i)
        text += "1A0/" + QByteArray::number(i * 1000) + "/01 02/////\n";
    return trace_file::read(text, {});
}

// The numbers of the held frames (their time stamps in milliseconds), oldest first.
QList<qint64> heldFrameNumbers(const TraceChunkStore& store) {
    QList<qint64> numbers;
    for (const PackedChunk& chunk : store.chunks())
        for (const StoredRecordView& record : chunk)
            numbers.append(record.field(rec::RawTimeStamp).toLongLong() / 1000);
    return numbers;
}

} // namespace

// Periodic messages sent together once a second, one node on a bench, a tester polling: every
// burst is stored by the silence after it. The limit holds all the same, also of the memory really
// allocated (a one-frame chunk's block, tables and entry in the list included, under a limit that
// gives each chunk a block of its own and one that cuts chunks from larger blocks); the newest
// records stay, and what was dropped is exactly what came before them.
TEST_F(QuietBusTest, BurstsWithRestsStayWithinTheLimitAndKeepTheNewestRecords) {
    const struct {
        qint64 limit;
        qint64 bursts;
        int framesEach;
    } cases[] = {{ONE_MB, 10'000, 99}, {ONE_MB, 20'000, 1}, {ONE_MB / 8, 20'000, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.bursts << " bursts of " << c.framesEach << " under " << c.limit);
        startSheet(c.limit);
        bursts(c.bursts, c.framesEach);

        ASSERT_GT(store->chunkCount(), 1);
        EXPECT_TRUE(store->fillingChunk().isEmpty());
        const qint64 newestChunk = store->chunks().back().heapBytes();
        EXPECT_LE(store->memoryUsed(), c.limit + newestChunk);

        // The records held are the newest, in order and without a gap: held and dropped add up
        // to what came.
        const QList<qint64> held = heldFrameNumbers(*store);
        ASSERT_FALSE(held.isEmpty());
        EXPECT_EQ(held.last(), frames - 1);
        EXPECT_EQ(held.first(), frames - held.size());
        for (qsizetype i = 1; i < held.size(); ++i)
            ASSERT_EQ(held[i], held[i - 1] + 1) << i;
        EXPECT_EQ(store->liveRecordCount(), held.size());
        EXPECT_EQ(sheet->heldRecordCount(), held.size());

        EXPECT_LE(allocatedByTheStore(), c.limit + newestChunk);
    }
}

// A loaded file shown while a quiet bus goes on: the bursts push out the file's oldest records,
// and the file's records held, left out at loading and pushed out add up to its lines.
TEST_F(QuietBusTest, BurstsWithRestsPushOutALoadedFilesRecordsAndCountThem) {
    constexpr int LINES = 30'000;
    const std::optional<TraceChunk> file = traceFileOf(LINES);
    ASSERT_TRUE(file.has_value());
    sheet->onBulkRecords(*file);
    ASSERT_EQ(sheet->heldCounts().leftOutAtLoad, 0);
    QSignalSpy toldPushedOut(sheet.get(), &BottomSheetDemoState::loadedFilePushedOut);

    bursts(10'000, 1);

    sheet->publishHeldCounts();
    const HeldRecordCounts& counts = sheet->heldCounts();
    ASSERT_TRUE(counts.fileShown);
    EXPECT_GT(counts.pushedOutByLive, 0);
    EXPECT_EQ(counts.loaded + counts.leftOutAtLoad + counts.pushedOutByLive, LINES);
    EXPECT_EQ(toldPushedOut.count(), 1);
    EXPECT_LE(store->memoryUsed(), ONE_MB + store->chunks().back().heapBytes());
}

// A quiet bus goes on while a Save All writes a shown file and the live records stored behind it:
// the bursts push out records lent to the save. Once the file is written they count as saved, so
// that the file's counts add up to its lines and the saved counts to what the save was lent; when
// it is not, they stay pushed out.
TEST_F(QuietBusTest, RecordsPushedOutWhileASaveAllWritesThemCountAsSavedOnceItIsWritten) {
    constexpr int LINES = 30'000;
    const std::optional<TraceChunk> file = traceFileOf(LINES);
    ASSERT_TRUE(file.has_value());
    for (const bool written : {true, false}) {
        SCOPED_TRACE(written ? "written" : "not written");
        startSheet(ONE_MB);
        sheet->onBulkRecords(*file);
        bursts(2'000, 1);
        sheet->publishHeldCounts();
        const HeldRecordCounts before = sheet->heldCounts();
        ASSERT_GT(before.loaded, 0);
        ASSERT_GT(before.live, 0);

        ASSERT_TRUE(store->fillingChunk().isEmpty()); // each burst is stored by its rest
        const quint64 lentEnd = store->nextChunkId();
        const ChunkLease lent = recording->lendChunksToSave(QStringLiteral("saved.csv"));
        ASSERT_EQ(lent.recordCount(), before.loaded + before.live);
        // Until every chunk lent has been pushed out.
        for (int round = 0;
             round < 100 && store->nextChunkId() - quint64(store->chunkCount()) < lentEnd; ++round)
            bursts(1'000, 1);
        ASSERT_GE(store->nextChunkId() - quint64(store->chunkCount()), lentEnd);
        if (written)
            recording->saveWritten();
        else
            recording->saveNotWritten();
        sheet->publishHeldCounts();

        const HeldRecordCounts& after = sheet->heldCounts();
        EXPECT_EQ(after.loaded, 0);
        EXPECT_EQ(after.leftOutAtLoad + after.pushedOutByLive + after.savedFromFile, LINES);
        EXPECT_EQ(after.savedFromFile, written ? before.loaded : 0);
        EXPECT_EQ(after.pushedOutByLive,
                  written ? before.pushedOutByLive : before.pushedOutByLive + before.loaded);
        EXPECT_EQ(after.liveSaved, written ? before.live : 0);
    }
}

// The limit lowered on the settings page while a loaded file is shown with live records behind
// it: the rebuilt sheet still shows the file, paused and named, and its counts add up to the
// file's lines, what the new limit dropped of it counted. The drop is told once, with the live
// records that no save had written. A save under way was given what the limit drops: nothing is
// told, and once the file is written the dropped records count as saved.
TEST_F(QuietBusTest, ALowerLimitCountsWhatItDropsOfTheShownFileAndOfTheUnsavedRecords) {
    constexpr int LINES = 30'000;
    const std::optional<TraceChunk> file = traceFileOf(LINES);
    ASSERT_TRUE(file.has_value());
    for (const bool saving : {false, true}) {
        SCOPED_TRACE(saving ? "a save under way" : "no save");
        startSheet(100 * ONE_MB);
        sheet->onBulkRecords(*file, QStringLiteral("t30k.csv"));
        bursts(1'000, 1);
        ASSERT_EQ(store->loadedRecordCount(), LINES);
        const qint64 live = store->liveRecordCount();
        ASSERT_EQ(live, 1'000);
        std::optional<ChunkLease> lent;
        if (saving)
            lent = recording->lendChunksToSave(QStringLiteral("saved.csv"));

        rebuildPage(ONE_MB / 8);
        EXPECT_TRUE(sheet->tracePaused());
        EXPECT_TRUE(sheet->showsLoadedFile());
        EXPECT_EQ(sheet->loadedFileName(), QStringLiteral("t30k.csv"));
        const HeldRecordCounts counts = sheet->heldCounts();
        EXPECT_GT(counts.droppedByLimit, 0);
        EXPECT_EQ(counts.loaded + counts.droppedByLimit, LINES);
        const TraceRecording::Dropped dropped = sheet->takeDroppedByNewLimit();
        EXPECT_EQ(dropped.fileRecords, saving ? 0 : counts.droppedByLimit);
        const qint64 liveDropped = live - store->liveRecordCount();
        EXPECT_GT(liveDropped, 0);
        EXPECT_EQ(dropped.unsavedLive, saving ? 0 : liveDropped);
        EXPECT_FALSE(sheet->takeDroppedByNewLimit().any()); // told once
        rebuildPage(ONE_MB / 8);
        EXPECT_FALSE(sheet->takeDroppedByNewLimit().any()); // and nothing more dropped
        if (!saving)
            continue;

        recording->saveWritten();
        sheet->publishHeldCounts();
        const HeldRecordCounts after = sheet->heldCounts();
        EXPECT_EQ(after.loaded, 0);
        EXPECT_EQ(after.droppedByLimit, 0);
        EXPECT_EQ(after.savedFromFile, LINES);
        EXPECT_EQ(after.liveSaved, live);
        EXPECT_EQ(after.live, 0);
    }
}

// A page built again with the limit it had drops nothing: live frames beyond the limit are pushed
// out as they come, and the chunk being filled stays over the limit until it is stored.
TEST_F(QuietBusTest, APageBuiltAgainWithTheSameLimitDropsNothing) {
    startSheet(ONE_MB / 8);
    for (const int framesEach : {1, 37, 99}) {
        SCOPED_TRACE(framesEach);
        bursts(2'000, framesEach);
        // Frames into the chunk being filled until it takes the store over the limit.
        for (int more = 0; more < 200 && store->memoryUsed() <= store->memoryLimit(); ++more)
            send(1);
        ASSERT_GT(store->memoryUsed(), store->memoryLimit());
        const qint64 live = store->liveRecordCount();
        rebuildPage(ONE_MB / 8);
        EXPECT_FALSE(sheet->takeDroppedByNewLimit().any());
        EXPECT_EQ(store->liveRecordCount(), live);
    }
}

// The limit lowered on the settings page while records are held: the page rebuilt over the store
// keeps every record that fits under the new limit, and holds no more than it allows. (Chunks cut
// from the large blocks of the higher limit take a whole block each time they are counted.)
TEST_F(QuietBusTest, ALowerLimitKeepsTheHeldRecordsThatFitUnderIt) {
    const struct {
        qint64 from;
        qint64 to;
    } cases[] = {{1'000 * ONE_MB, ONE_MB}, {1'000 * ONE_MB, ONE_MB / 8}, {ONE_MB, ONE_MB / 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        startSheet(c.from);
        // 860 frames of 8 bytes: about 20 KB packed, under each new limit.
        bursts(1, 860);
        ASSERT_EQ(store->recordCount(), 860);

        rebuildPage(c.to);
        bursts(1, 100);

        const QList<qint64> held = heldFrameNumbers(*store);
        ASSERT_EQ(held.size(), 960);
        EXPECT_EQ(held.first(), 0);
        EXPECT_EQ(held.last(), 959);
        EXPECT_EQ(sheet->heldCounts().live, 960);
        EXPECT_LE(store->memoryUsed(), c.to);
        EXPECT_DOUBLE_EQ(store->memoryFill(), double(store->memoryUsed()) / double(c.to));
        EXPECT_LE(allocatedByTheStore(), c.to);
    }
}

// What the store hands out cannot be kept as it is: its records are read in place, as views that
// can be neither copied nor moved, nor become records but by a copy of their own; its chunks are
// neither copied nor turned into records; chunks lent to a job are moved to it, not copied.
static_assert(!std::is_copy_constructible_v<StoredRecordView>);
static_assert(!std::is_move_constructible_v<StoredRecordView>);
static_assert(!std::is_copy_assignable_v<StoredRecordView>);
static_assert(!std::is_constructible_v<StoredRecord, const StoredRecordView&>);
static_assert(std::is_same_v<decltype(std::declval<const PackedChunk&>().at(0)), StoredRecordView>);
static_assert(
    std::is_same_v<decltype(*std::declval<const PackedChunk&>().begin()), StoredRecordView>);
static_assert(std::is_same_v<decltype(std::declval<const TraceChunkStore&>().fillingChunk().at(0)),
                             StoredRecordView>);
static_assert(!std::is_copy_constructible_v<PackedChunk>);
static_assert(!std::is_constructible_v<TraceChunk, const PackedChunk&>);
static_assert(!std::is_copy_constructible_v<ChunkLease>);

namespace {

// Live CAN frames of identifier 100, frame n with time stamp n and eight data bytes of n, each in
// a block of its own: given back once the store has packed it.
class StoreFeed {
public:
    explicit StoreFeed(TraceChunkStore& store) : _store(store) {}

    void frames(qint64 count) {
        for (const qint64 end = _next + count; _next < end; ++_next) {
            LiveFrame frame;
            frame.identifier = 0x100;
            frame.received = true;
            frame.timeStamp = _next;
            frame.timeOfDayMicros = 43'200'000'000 + _next;
            frame.deltaMicros = 1;
            for (int i = 0; i < 8; ++i)
                frame.data.append(quint8(_next >> (8 * i)));
            _store.append(_builder.frame(frame, quint64(0)));
        }
    }
    // Until the store first drops its oldest chunk.
    qint64 untilFull() {
        while (_store.nextChunkId() == quint64(_store.chunkCount()))
            frames(TraceChunkStore::CHUNK_SIZE);
        return _next;
    }

private:
    TraceChunkStore& _store;
    StoredRecordBuilder _builder{0};
    qint64 _next = 0;
};

qint64 frameNumberOf(const StoredRecordView& record) {
    return record.field(rec::RawTimeStamp).toLongLong();
}

} // namespace

// Records read from the store and kept while it moves on at its limit, as the rows a paused sheet
// lists are: kept the only way they can be, as copies of their own, they hold their own bytes,
// not the blocks of the chunks they came from (of 512 KB under this limit).
TEST(StoreReadersTest, RecordsKeptWhileTheStoreMovesOnAtItsLimitHoldOnlyTheirOwnBytes) {
    constexpr qint64 LIMIT = 8 * ONE_MB;
    // A chunk, the kept records and their list, the chunk being filled: a few kilobytes.
    constexpr qint64 MARGIN = 64 * 1024;
    const qint64 before = test::allocatedBytes();
    TraceChunkStore store;
    store.setMemoryLimit(LIMIT);
    StoreFeed feed(store);
    const qint64 framesToFill = feed.untilFull();

    // A record of every hundredth chunk, a whole chunk, and the chunk being filled.
    TraceChunk kept;
    QList<qint64> keptNumbers;
    for (qsizetype chunk = 0; chunk < store.chunkCount(); chunk += 100) {
        kept.append(store.chunks()[size_t(chunk)].first().ownCopy());
        keptNumbers.append(frameNumberOf(store.chunks()[size_t(chunk)].first()));
    }
    for (const StoredRecordView& record : store.chunks().back())
        keptNumbers.append(frameNumberOf(record));
    kept.append(ownCopies(store.chunks().back()));
    feed.frames(50);
    for (const StoredRecordView& record : store.fillingChunk())
        keptNumbers.append(frameNumberOf(record));
    kept.append(ownCopies(store.fillingChunk()));
    const quint64 chunksRead = store.nextChunkId() + 1;

    // Every chunk read from has gone since.
    feed.frames(2 * framesToFill);
    ASSERT_GT(store.nextChunkId() - quint64(store.chunkCount()), chunksRead);
    QList<qint64> keptNow;
    for (const StoredRecord& record : kept)
        keptNow.append(frameNumberOf(record));
    EXPECT_EQ(keptNow, keptNumbers);
    EXPECT_LE(test::allocatedBytes() - before, LIMIT + MARGIN);
    const qint64 whileKept = test::allocatedBytes();
    kept.clear();
    EXPECT_LT(whileKept - test::allocatedBytes(), MARGIN);
}

// Chunks lent to a job stay readable while the store drops them, and go with the lease.
TEST(StoreReadersTest, ChunksLentToAJobOutliveTheirDropAndGoWithTheLease) {
    TraceChunkStore store;
    store.setMemoryLimit(ONE_MB);
    StoreFeed feed(store);
    const qint64 framesToFill = feed.untilFull();
    std::optional<ChunkLease> lease = store.lendChunks();
    const qsizetype lent = lease->recordCount();
    const qint64 lendingBlocks = test::allocatedBytes();

    feed.frames(2 * framesToFill);
    ASSERT_GT(store.nextChunkId() - quint64(store.chunkCount()), quint64(lease->size()));
    ASSERT_EQ(lease->recordCount(), lent);
    EXPECT_EQ(frameNumberOf(lease->front().first()), framesToFill - lent);
    EXPECT_EQ(frameNumberOf(lease->back().last()), framesToFill - 1);
    const qint64 whileLent = test::allocatedBytes();
    EXPECT_GT(whileLent - lendingBlocks, ONE_MB / 2); // the store's blocks since, and the lent ones
    lease.reset();
    EXPECT_GT(whileLent - test::allocatedBytes(), ONE_MB / 2);
    EXPECT_LE(store.memoryUsed(), ONE_MB + store.chunks().back().heapBytes());
}

// The limit lowered on the settings page over a full store, as the page rebuilt over it applies
// it: the store holds within the new limit at once, not once the bus speaks again, and keeps the
// newest records, as many as fit but for a block of the new size; and the chunks it moves into
// blocks of the new size are only those it keeps, so that lowering the limit over a gigabyte
// costs about the new limit's worth of work, not the gigabyte. A limit raised keeps every record.
TEST_F(QuietBusTest, ALimitSetOverAFullStoreHoldsAtOnceAndMovesOnlyWhatItKeeps) {
    constexpr qint64 KB = 1024;
    const struct {
        qint64 from;
        qint64 to;
        // The block size of the new limit (a sixteenth of it, up to 2 MB; none under 16 KB: a
        // block for each chunk), and whether it differs from the former one.
        qint64 toBlock;
        bool otherBlocks;
    } cases[] = {
        {32 * ONE_MB, ONE_MB, 64 * KB, true},     {32 * ONE_MB, 64 * KB, 0, true},
        {4 * ONE_MB, 2 * ONE_MB, 128 * KB, true}, {200 * KB, 100 * KB, 0, false},
        {ONE_MB, 32 * ONE_MB, 2 * ONE_MB, true}, // raised
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        startSheet(c.from);
        StoreFeed feed(*store);
        const qint64 fed = feed.untilFull() + 50; // and a chunk being filled
        feed.frames(50);
        const qint64 heldBefore = store->recordCount();
        const qint64 chunkBytes = store->chunks().back().heapBytes();

        rebuildPage(c.to);

        const qint64 used = store->memoryUsed();
        EXPECT_LE(used, c.to);
        EXPECT_DOUBLE_EQ(store->memoryFill(), double(used) / double(c.to));
        if (c.to > c.from) {
            EXPECT_EQ(store->recordCount(), heldBefore);
        } else {
            // Full but for a block and a chunk.
            EXPECT_GT(used, c.to - c.toBlock - 2 * chunkBytes);
        }
        // The newest records, without a gap, the chunk being filled included.
        QList<qint64> held;
        for (const PackedChunk& chunk : store->chunks())
            for (const StoredRecordView& record : chunk)
                held.append(frameNumberOf(record));
        ASSERT_FALSE(held.isEmpty());
        EXPECT_EQ(held.last() + 1 + store->fillingChunk().size(), fed);
        EXPECT_EQ(held.first() + held.size() + store->fillingChunk().size(), fed);
        EXPECT_EQ(sheet->heldCounts().live, held.size() + store->fillingChunk().size());

        // What moved is what is kept (all of it, into blocks of the new size): the new limit's
        // worth and a block, whatever was held.
        if (c.otherBlocks) {
            qint64 keptBytes = 0;
            for (const PackedChunk& chunk : store->chunks())
                keptBytes += chunk.heapBytes();
            EXPECT_GE(store->lastRepackBytes(), keptBytes - store->chunkCount() * 64);
            EXPECT_LE(store->lastRepackBytes(), c.to + c.toBlock + chunkBytes);
        } else {
            EXPECT_EQ(store->lastRepackBytes(), 0);
        }

        // And the store goes on under it.
        feed.frames(3 * store->recordCount() + 300);
        EXPECT_LE(store->memoryUsed(), c.to + store->chunks().back().heapBytes());
        // Of the memory really allocated too, but for what the store's lists take at their
        // smallest beyond what it counts of them (a few KB, which shows under a small limit).
        constexpr qint64 LISTS = 8 * KB;
        const qint64 newestChunk = store->chunks().back().heapBytes();
        EXPECT_LE(allocatedByTheStore(), c.to + newestChunk + c.toBlock + LISTS);
    }
}

// What jobs keep of the chunks lent to them is told while they run: none while the store holds
// them all; once it has dropped them, or moved them into the blocks of a lower limit, as much as
// goes when the jobs end (their lists of chunks and the allocator's rounding aside), each block
// once however many jobs hold it.
TEST(StoreReadersTest, WhatJobsKeepBeyondTheStoreIsAsMuchAsGoesWhenTheyEnd) {
    const struct {
        qint64 limit;
        qint64 lowerLimitWhileLent; // 0: none
    } cases[] = {{ONE_MB, 0}, {8 * ONE_MB, ONE_MB}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.limit << " lowered to " << c.lowerLimitWhileLent);
        TraceChunkStore store;
        store.setMemoryLimit(c.limit);
        StoreFeed feed(store);
        const qint64 framesToFill = feed.untilFull();
        EXPECT_EQ(store.keptByJobs(), LentBlocks::Kept{});

        // A Save All and a re-filter of the newest chunk: that chunk's block is lent twice.
        std::optional<ChunkLease> saveAll = store.lendChunks();
        std::optional<ChunkLease> refilter = store.lendChunks(store.chunkCount() - 1);
        const quint64 lentUpTo = store.nextChunkId();
        EXPECT_EQ(store.keptByJobs(), (LentBlocks::Kept{2, 0}));

        if (c.lowerLimitWhileLent > 0)
            store.setMemoryLimit(c.lowerLimitWhileLent);
        feed.frames(framesToFill);
        ASSERT_GT(store.nextChunkId() - quint64(store.chunkCount()), lentUpTo);
        const LentBlocks::Kept kept = store.keptByJobs();
        EXPECT_EQ(kept.loans, 2);

        const qint64 whileLent = test::allocatedBytes();
        refilter.reset();
        EXPECT_EQ(store.keptByJobs(), (LentBlocks::Kept{1, kept.bytesBeyondHeld}));
        const qint64 listBytes = saveAll->size() * qint64(sizeof(PackedChunk));
        saveAll.reset();
        const qint64 given = whileLent - test::allocatedBytes();
        EXPECT_NEAR(double(kept.bytesBeyondHeld), double(given - listBytes), 0.02 * double(given));
        EXPECT_EQ(store.keptByJobs(), LentBlocks::Kept{});
    }
}

// A trace file loaded in place of the live records while a Save All writes them, the bus going on
// meanwhile: once the recording and its sheet are gone, every block the store cut its chunks from
// has left the process, whichever of the load and the save ended first.
TEST_F(QuietBusTest, ALoadThatEndsWhileASaveAllWritesLeavesNoBlockMapped) {
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString loadPath = files.filePath(QStringLiteral("load.csv"));
    {
        QByteArray text = trace_file::header(false);
        for (int i = 0; i < 5'000; ++i)
            text += "1A0/" + QByteArray::number(i * 1000) + "/01 02/////\n";
        QFile file(loadPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text), text.size());
    }
    for (const bool loadEndsFirst : {true, false}) {
        SCOPED_TRACE(loadEndsFirst ? "the load ends first" : "the save ends first");
        TraceChunkStore::awaitReleasedChunks();
        const qint64 mappedBefore = SharedBlocks::mappedBytes();
        // Blocks of 2 MB, each a mapping of its own.
        startSheet(64 * ONE_MB);
        bursts(3, 150);
        {
            test::HeldPoolThreads reader(IsolateLoadData::readerThread());
            test::HeldPoolThreads writer(IsolateSearchForData::writerThread());
            recording->loadFile(loadPath, {}, QStringLiteral("not read"), nullptr);
            recording->saveAll(files.filePath(QStringLiteral("saved.csv")), false, nullptr);
            bursts(2, 150);
            send(30); // still being filled when the file replaces the records
            // The bus stops before the load: the file would replace what comes after.
            if (loadEndsFirst) {
                reader.release();
                ASSERT_TRUE(test::waitUntil([&] { return !recording->loading(); }));
            } else {
                writer.release();
                ASSERT_TRUE(test::waitUntil([&] { return !recording->saving(); }));
            }
        }
        ASSERT_TRUE(test::waitUntil([&] { return !recording->loading() && !recording->saving(); }));
        ASSERT_TRUE(recording->showsLoadedFile());
        ASSERT_EQ(store->recordCount(), 5'000);

        sheet.reset();
        store = nullptr;
        recording.reset();
        TraceChunkStore::awaitReleasedChunks();
        EXPECT_EQ(SharedBlocks::mappedBytes(), mappedBefore);
    }
}

// While a Save All writes a shown file and the live records behind it, the line tells each record
// once: the file's records held (all of which the save writes), the live ones it writes, and the
// live ones stored since, which it does not.
TEST_F(QuietBusTest, WhileASaveAllWritesAShownFileTheLineTellsEachRecordOnce) {
    constexpr int LINES = 30'000;
    const std::optional<TraceChunk> file = traceFileOf(LINES);
    ASSERT_TRUE(file.has_value());
    startSheet(100 * ONE_MB);
    sheet->onBulkRecords(*file, QStringLiteral("t30k.csv"));
    bursts(1'400, 1);
    const ChunkLease lent = recording->lendChunksToSave(QStringLiteral("saved.csv"));
    ASSERT_EQ(lent.recordCount(), LINES + 1'400);
    bursts(136, 1);

    sheet->publishHeldCounts();
    EXPECT_EQ(held_records::heldLine(sheet->heldCounts(), QStringLiteral("t30k.csv")),
              QStringLiteral("t30k.csv: 30,000 records held and being saved to saved.csv; 1,400 "
                             "live records being saved to saved.csv; 136 live records held, not "
                             "saved"));
    // What the window's close waits for is the whole save.
    EXPECT_EQ(held_records::closeDetail(sheet->heldCounts()),
              QStringLiteral("31,400 records being saved to saved.csv: the window closes once the "
                             "file is written.\n136 trace records are held and not saved: closing "
                             "discards them."));

    recording->saveWritten();
    sheet->publishHeldCounts();
    EXPECT_EQ(held_records::heldLine(sheet->heldCounts(), QStringLiteral("t30k.csv")),
              QStringLiteral("t30k.csv: 0 records held, 30,000 saved to saved.csv; 1,400 live "
                             "records saved to saved.csv; 136 live records held, not saved"));
}

// A limit lowered while a Save All writes, and the write then fails: what the limit dropped of the
// records lent to it is lost, and said so once with the failure; the shown file's line goes on
// counting its own as dropped, so that its counts add up to its lines.
TEST_F(QuietBusTest, AFailedSaveAllTellsWhatTheLimitDroppedOfItsRecordsMeanwhile) {
    constexpr int LINES = 30'000;
    const std::optional<TraceChunk> file = traceFileOf(LINES);
    ASSERT_TRUE(file.has_value());
    for (const bool fileShown : {false, true}) {
        SCOPED_TRACE(fileShown ? "a file shown" : "live records only");
        startSheet(100 * ONE_MB);
        if (fileShown)
            sheet->onBulkRecords(*file, QStringLiteral("t30k.csv"));
        bursts(2'000, 1);
        const qint64 live = store->liveRecordCount();
        ASSERT_EQ(live, 2'000);
        const ChunkLease lent = recording->lendChunksToSave(QStringLiteral("saved.csv"));

        rebuildPage(ONE_MB / 8);
        EXPECT_FALSE(sheet->takeDroppedByNewLimit().any()); // the save was given them
        const qint64 liveDropped = live - store->liveRecordCount();
        const qint64 fileDropped = fileShown ? LINES - store->loadedRecordCount() : 0;
        ASSERT_GT(liveDropped + fileDropped, 0);

        const TraceRecording::LostWithSave lost = recording->saveNotWritten();
        EXPECT_EQ(lost.liveDropped, liveDropped);
        EXPECT_EQ(lost.fileDropped, fileDropped);
        EXPECT_EQ(lost.liveReplaced, 0);
        sheet->publishHeldCounts();
        const HeldRecordCounts after = sheet->heldCounts();
        EXPECT_EQ(after.live, live - liveDropped);
        EXPECT_EQ(after.liveSaved, 0);
        if (fileShown) {
            EXPECT_EQ(after.droppedByLimit, fileDropped);
            EXPECT_EQ(after.loaded + after.droppedByLimit, LINES);
        }
    }
}

// A file loaded in place of the live records while a Save All writes them, and the write then
// fails: the live records lent to it are lost to the file, not to the limit.
TEST_F(QuietBusTest, AFailedSaveAllTellsTheLiveRecordsALoadedFileReplacedMeanwhile) {
    const std::optional<TraceChunk> file = traceFileOf(1'000);
    ASSERT_TRUE(file.has_value());
    startSheet(100 * ONE_MB);
    bursts(2'000, 1);
    const ChunkLease lent = recording->lendChunksToSave(QStringLiteral("saved.csv"));
    sheet->onBulkRecords(*file, QStringLiteral("t1k.csv"));
    ASSERT_EQ(store->liveRecordCount(), 0);

    const TraceRecording::LostWithSave lost = recording->saveNotWritten();
    EXPECT_EQ(lost.liveReplaced, 2'000);
    EXPECT_EQ(lost.liveDropped, 0);
    EXPECT_EQ(lost.fileDropped, 0);
}

// Run pressed while a Save All writes a shown file: the file is no longer shown, but its records
// are still lent to the save. Those that live frames push out or a lowered limit drops afterwards
// are lost with a failed save as much as those that left while it was shown: with every record of
// a 1,000-line file gone, 1,000 are told.
TEST_F(QuietBusTest, AFailedSaveAllCountsTheFilesRecordsThatLeftAfterRunWasPressed) {
    constexpr qint64 LINES = 1'000;
    const std::optional<TraceChunk> file = traceFileOf(int(LINES));
    ASSERT_TRUE(file.has_value());
    // Live frames until fewer than `left` of the file's records are held.
    const auto burstsUntilFewerHeldThan = [this](qint64 left) {
        for (int round = 0; round < 1'000 && store->loadedRecordCount() >= left; ++round)
            bursts(10, 1);
        ASSERT_LT(store->loadedRecordCount(), left);
    };
    const struct {
        const char* name;
        bool pushedOutWhileShown;
        bool limitLoweredAfterRun;
    } cases[] = {
        {"pushed out after run", false, false},
        {"pushed out before and after run", true, false},
        {"dropped by a lowered limit after run, then pushed out", false, true},
    };
    for (const auto& [name, pushedOutWhileShown, limitLoweredAfterRun] : cases) {
        SCOPED_TRACE(name);
        startSheet(ONE_MB / 8);
        sheet->onBulkRecords(*file, QStringLiteral("t1k.csv"));
        ASSERT_EQ(store->loadedRecordCount(), LINES);
        const ChunkLease lent = recording->lendChunksToSave(QStringLiteral("saved.csv"));
        ASSERT_EQ(lent.recordCount(), LINES);
        if (pushedOutWhileShown) {
            ASSERT_NO_FATAL_FAILURE(burstsUntilFewerHeldThan(LINES));
        }

        sheet->setTracePaused(false);
        ASSERT_FALSE(sheet->showsLoadedFile());
        ASSERT_GT(store->loadedRecordCount(), 0);
        if (limitLoweredAfterRun) {
            const qint64 heldBefore = store->loadedRecordCount();
            rebuildPage(store->memoryUsed() / 2);
            ASSERT_LT(store->loadedRecordCount(), heldBefore);
            ASSERT_GT(store->loadedRecordCount(), 0);
        }
        ASSERT_NO_FATAL_FAILURE(burstsUntilFewerHeldThan(1));

        const TraceRecording::LostWithSave lost = recording->saveNotWritten();
        EXPECT_EQ(lost.fileDropped, LINES);
        EXPECT_EQ(lost.liveDropped, 0);
        EXPECT_EQ(lost.liveReplaced, 0);
    }
}

TEST(LostWithAFailedSave, IsToldByWhatTookItAndNotAtAllWhenNothingIsLost) {
    EXPECT_EQ(held_records::lostWithFailedSaveText(0, 0, QStringLiteral("t.csv"), 0), QString());
    EXPECT_EQ(held_records::lostWithFailedSaveText(165'500, 0, QString(), 0),
              QStringLiteral("Lost with it: 165,500 live records that the trace memory limit "
                             "dropped while they were being saved."));
    // A loaded file's records are still in the file: they are no longer held, not lost.
    EXPECT_EQ(held_records::lostWithFailedSaveText(1, 300, QStringLiteral("big5m.csv"), 0),
              QStringLiteral("Lost with it: 1 live record that the trace memory limit dropped "
                             "while it was being saved. 300 records of big5m.csv that the "
                             "trace memory limit dropped while they were being saved are no "
                             "longer held."));
    EXPECT_EQ(held_records::lostWithFailedSaveText(7, 0, QString(), 2'000),
              QStringLiteral("Lost with it: 7 live records that the trace memory limit dropped "
                             "while they were being saved, and 2,000 live records that a loaded "
                             "file replaced."));
}
