#include "trace/trace_record_search.h"

#include "grid/korvo_row_disposal.h"
#include "trace/trace_file_format.h"
#include "trace/trace_grid_rows.h"
#include "trace_test_records.h"

#include <QSet>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace velmar;

namespace {

// `count` records of identifier 1A0 whose time stamp is their position.
TraceChunk numberedRecords(qint64 count) {
    StoredRecordBuilder builder;
    TraceChunk records;
    for (qint64 i = 0; i < count; ++i)
        records.append(
            builder.build(test::liveRecord(QStringLiteral("0x1A0(RX0)"), QStringLiteral("01"),
                                           QStringLiteral("00:00:00.100"), i),
                          {}));
    return records;
}

// The same in chunks of 100.
ChunkLease numberedChunks(qint64 count) {
    return test::packedChunks(numberedRecords(count));
}

qint64 positionOf(const StoredRecordView& record) {
    return record.field(trace_record::RawTimeStamp).toLongLong();
}

TraceRecordFilter everyThird() {
    return [](const StoredRecordView& record) { return positionOf(record) % 3 == 0; };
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
        qint64 first;          // position of the oldest record listed
        qsizetype oldestChunk; // its chunk: the position divided by 100
    };
    // Positions 0, 3, ..., 299,997 match: 100,000 records. The newest lies in chunk 2,999.
    for (const Case& c : {Case{50'000, 50'000, 150'000, 1500}, Case{100'000, 100'000, 0, 0},
                          Case{150'000, 100'000, 0, 0}, Case{1, 1, 299'997, 2999}}) {
        query.limit = c.limit;
        const TraceSearchMatches matches = TraceRecordSearch::search(query);
        EXPECT_EQ(matches.count, 100'000) << c.limit;
        ASSERT_EQ(matches.records.size(), c.listed) << c.limit;
        EXPECT_EQ(positionOf(matches.records.first()), c.first) << c.limit;
        EXPECT_EQ(positionOf(matches.records.last()), 299'997) << c.limit;
        EXPECT_EQ(matches.oldestChunk, c.oldestChunk) << c.limit;
        EXPECT_EQ(matches.newestChunk, 2999) << c.limit;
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

// A file may spell one identifier in upper and in lower case: two identifier keys, each passing by
// its own flag.
TEST(TraceRecordSearchTest, EachSpellingOfAnIdentifierPassesByItsOwnFlag) {
    QByteArray text = trace_file::header(false);
    for (int i = 0; i < 300; ++i)
        text += (i % 2 ? "1a0/" : "1A0/") + QByteArray::number(i * 1000) + "/01/////\n";
    const auto records = trace_file::read(text, {});
    ASSERT_TRUE(records.has_value());
    for (const bool upperCaseShown : {false, true}) {
        TraceSearchQuery query;
        query.chunks = test::packedChunks(*records);
        query.identifiers =
            IdentifierVisibility{{{"1A0", upperCaseShown}, {"1a0", !upperCaseShown}}};
        query.limit = 1000;
        const TraceSearchMatches matches = TraceRecordSearch::search(query);
        EXPECT_EQ(matches.count, 150) << upperCaseShown;
        QSet<QString> keys;
        for (const StoredRecord& record : matches.records)
            keys.insert(record.field(trace_record::IdentifierKey));
        EXPECT_EQ(keys, QSet<QString>{upperCaseShown ? "0x1A0" : "0x1a0"}) << upperCaseShown;
    }
}

TEST(TraceRecordSearchTest, ANewerSearchCancelsTheOlderWhoseResultNeverComes) {
    TraceRecordSearch search;
    QSignalSpy finished(&search, &TraceRecordSearch::finished);
    const TraceChunk records = numberedRecords(200'000);
    const auto older = [&] {
        TraceSearchQuery query;
        query.chunks = test::packedChunks(records);
        query.limit = 10;
        return query;
    };
    const auto newer = [&] {
        TraceSearchQuery query = older();
        query.filter = everyThird(); // 66,667 matches
        return query;
    };
    search.start(older());
    search.start(newer());
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(search.running());
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(0).value<TraceSearchMatches>().count, 66'667);

    // A cancelled search says nothing, also when the next one ends.
    search.start(older());
    search.cancel();
    EXPECT_FALSE(search.running());
    search.start(newer());
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_EQ(finished.size(), 2);
    EXPECT_EQ(finished.at(1).at(0).value<TraceSearchMatches>().count, 66'667);
}

// A search replaced before its result was read (the user typed on): the rows it made for up to
// 50,000 matches are destroyed on a worker thread, not on the thread that cancels.
TEST(TraceRecordSearchTest, CancelLeavesTheRowsOfAnUnreadResultToAWorkerThread) {
    struct DestroyingThread {
        explicit DestroyingThread(QThread** on) : destroyedOn(on) {}
        QThread** destroyedOn;
        ~DestroyingThread() { *destroyedOn = QThread::currentThread(); }
    };
    QThread* destroyedOn = nullptr;
    TraceSearchQuery query;
    query.chunks = numberedChunks(qint64(ROWS_DESTROYED_IN_PLACE));
    query.limit = qsizetype(ROWS_DESTROYED_IN_PLACE);
    query.makeRow = [&destroyedOn](const StoredRecordView& record) {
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

// A filter of the "Message ID" column reads only the record-key cell: the search asks it once per
// key and change flag. Per chunk of 100: 30 frames "0x1A0(RX0)" unchanged, 20 changed (their cell
// marked "**"), 25 "0x1A0(TX0)" unchanged (same identifier, other key), 24 "0x2B0(RX0)" changed,
// and one record of texts "0x1A0(RX0)" with a change list (judged on its own).
TEST(TraceRecordSearchTest, AKeyOnlyFilterJudgesEachKeyAndChangeFlagAsThePerRecordFilterDoes) {
    StoredRecordBuilder builder;
    const auto frame = [&](qint64 identifier, bool received, quint64 changeBits) {
        LiveFrame live;
        live.identifier = identifier;
        live.received = received;
        live.data = {0x01, 0x02};
        return builder.frame(live, changeBits);
    };
    TraceSearchQuery query;
    for (int c = 0; c < 10; ++c) {
        TraceChunk chunk;
        for (int i = 0; i < 100; ++i) {
            if (i < 30)
                chunk.append(frame(0x1A0, true, 0));
            else if (i < 50)
                chunk.append(frame(0x1A0, true, 0b10));
            else if (i < 75)
                chunk.append(frame(0x1A0, false, 0));
            else if (i < 99)
                chunk.append(frame(0x2B0, true, 0b01));
            else
                chunk.append(builder.build(
                    test::liveRecord(QStringLiteral("0x1A0(RX0)"), QStringLiteral("01")),
                    QStringLiteral("0")));
        }
        query.chunks.append(PackedChunk(chunk));
    }
    query.limit = 10'000;
    const auto keyCellHas = [](const char* text) -> TraceRecordFilter {
        return [text](const StoredRecordView& record) {
            return trace_grid::cell(record, 2, false).contains(QLatin1StringView(text));
        };
    };
    struct Case {
        const char* text;
        qsizetype perChunk;
    };
    for (const Case& c : {Case{"(RX0)", 30 + 20 + 24 + 1}, Case{"**", 20 + 24 + 1},
                          Case{"0x1A0(RX0)**", 20 + 1}, Case{"0x1A0(TX0)", 25}, Case{"0x3C0", 0}}) {
        query.filter = keyCellHas(c.text);
        query.filterReadsKeyOnly = false;
        const TraceSearchMatches perRecord = TraceRecordSearch::search(query);
        query.filterReadsKeyOnly = true;
        const TraceSearchMatches perKey = TraceRecordSearch::search(query);
        EXPECT_EQ(perRecord.count, 10 * c.perChunk) << c.text;
        EXPECT_EQ(perKey.count, 10 * c.perChunk) << c.text;
        EXPECT_TRUE(perKey.records == perRecord.records) << c.text;
    }
}
