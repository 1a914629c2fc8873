#include "trace/trace_record_search.h"

#include "grid/korvo_row_disposal.h"
#include "trace_test_records.h"

#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace velmar;

namespace {

// `count` records of identifier 1A0 whose time stamp is their position, in chunks of 100.
QList<PackedChunk> numberedChunks(qint64 count) {
    StoredRecordBuilder builder;
    QList<PackedChunk> chunks;
    TraceChunk chunk;
    for (qint64 i = 0; i < count; ++i) {
        chunk.append(
            builder.build(test::liveRecord(QStringLiteral("0x1A0(RX0)"), QStringLiteral("01"),
                                           QStringLiteral("00:00:00.100"), i),
                          {}));
        if (chunk.size() == TraceChunkStore::CHUNK_SIZE || i + 1 == count) {
            chunks.append(PackedChunk(chunk));
            chunk.clear();
        }
    }
    return chunks;
}

qint64 positionOf(const StoredRecord& record) {
    return record.field(trace_record::RawTimeStamp).toLongLong();
}

TraceRecordFilter everyThird() {
    return [](const StoredRecord& record) { return positionOf(record) % 3 == 0; };
}

} // namespace

TEST(TraceRecordSearchTest, KeepsTheNewestMatchesInArrivalOrderAcrossAllWorkers) {
    // 3,000 chunks: split among several workers wherever there are cores.
    TraceSearchQuery query;
    query.chunks = numberedChunks(300'000);
    query.filter = everyThird();
    struct Case {
        qsizetype limit;
        qsizetype listed;
        qint64 first; // position of the oldest record listed
    };
    // Positions 0, 3, ..., 299,997 match: 100,000 records.
    for (const Case& c : {Case{50'000, 50'000, 150'000}, Case{100'000, 100'000, 0},
                          Case{150'000, 100'000, 0}, Case{1, 1, 299'997}}) {
        query.limit = c.limit;
        const TraceSearchMatches matches = TraceRecordSearch::search(query);
        EXPECT_EQ(matches.count, 100'000) << c.limit;
        ASSERT_EQ(matches.records.size(), c.listed) << c.limit;
        EXPECT_EQ(positionOf(matches.records.first()), c.first) << c.limit;
        EXPECT_EQ(positionOf(matches.records.last()), 299'997) << c.limit;
        bool ascendingByThree = true;
        for (qsizetype i = 1; i < matches.records.size(); ++i)
            ascendingByThree &=
                positionOf(matches.records[i]) == positionOf(matches.records[i - 1]) + 3;
        EXPECT_TRUE(ascendingByThree) << c.limit;
    }
}

TEST(TraceRecordSearchTest, PassesOnlyTheShownIdentifiers) {
    StoredRecordBuilder builder;
    TraceSearchQuery query;
    TraceChunk chunk;
    for (const char* key : {"0x1A0(RX0)", "0x2B0(TX1)", "0x1A0", "0x3C0(RX0)"})
        chunk.append(
            builder.build(test::liveRecord(QString::fromLatin1(key), QStringLiteral("01")), {}));
    query.chunks.append(PackedChunk(chunk));
    query.identifiers = IdentifierVisibility{{{"1A0", true}, {"2B0", false}, {"3C0", true}}};
    query.limit = 10;
    const TraceSearchMatches matches = TraceRecordSearch::search(query);
    EXPECT_EQ(matches.count, 3);
    QStringList keys;
    for (const StoredRecord& record : matches.records)
        keys.append(record.field(trace_record::IdentifierKey));
    EXPECT_EQ(keys, QStringList({"0x1A0(RX0)", "0x1A0", "0x3C0(RX0)"}));
}

TEST(TraceRecordSearchTest, ANewerSearchCancelsTheOlderWhoseResultNeverComes) {
    TraceRecordSearch search;
    QSignalSpy finished(&search, &TraceRecordSearch::finished);
    TraceSearchQuery older;
    older.chunks = numberedChunks(200'000);
    older.limit = 10;
    TraceSearchQuery newer = older;
    newer.filter = everyThird(); // 66,667 matches
    search.start(older);
    search.start(newer);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(search.running());
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(0).value<TraceSearchMatches>().count, 66'667);

    // A cancelled search says nothing, also when the next one ends.
    search.start(older);
    search.cancel();
    EXPECT_FALSE(search.running());
    search.start(newer);
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_EQ(finished.size(), 2);
    EXPECT_EQ(finished.at(1).at(0).value<TraceSearchMatches>().count, 66'667);
}

// A search replaced before its result was read (the user typed on): the rows it made for up to
// 50,000 matches are destroyed on a worker thread, not on the thread that cancels.
TEST(TraceRecordSearchTest, CancelLeavesTheRowsOfAnUnreadResultToAWorkerThread) {
    struct DestroyingThread {
        QThread** destroyedOn;
        ~DestroyingThread() { *destroyedOn = QThread::currentThread(); }
    };
    QThread* destroyedOn = nullptr;
    TraceSearchQuery query;
    query.chunks = numberedChunks(qint64(ROWS_DESTROYED_IN_PLACE));
    query.limit = qsizetype(ROWS_DESTROYED_IN_PLACE);
    query.makeRow = [&destroyedOn](const StoredRecord& record) {
        QVariant value = positionOf(record) == 0
                             ? QVariant::fromValue(std::make_shared<DestroyingThread>(&destroyedOn))
                             : QVariant(positionOf(record));
        return std::make_unique<KorvoRow>(
            std::vector<std::pair<QString, QVariant>>{{QStringLiteral("position"), value}});
    };
    TraceRecordSearch search;
    search.start(std::move(query));
    QThreadPool::globalInstance()->waitForDone(); // ended; its result waits for the event loop
    ASSERT_TRUE(search.running());

    search.cancel();
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_NE(destroyedOn, nullptr);
    EXPECT_NE(destroyedOn, QThread::currentThread());
}
