#include "trace/packed_chunk.h"
#include "trace/stored_record.h"

#include <gtest/gtest.h>

using namespace velmar;

TEST(StoredRecord, KeepsEveryTextAndTheChangeList) {
    TraceRecord record = trace_record::emptyTraceRecord();
    record[trace_record::IdentifierKey] = QStringLiteral("0x1A0(RX0)");
    record[trace_record::DataHex] = QStringLiteral("11-FF");
    record[trace_record::DataAscii] = QString(QChar(0x11)) + u'-' + QChar(0xFF); // Latin-1 bytes
    record[trace_record::LinBaudRate] = QStringLiteral("19200.00 (µ%)");
    record[trace_record::DataBinary] = QString(QChar(0x4E2D)); // wider than Latin-1
    const StoredRecord stored(record, u"0/1");

    TraceRecord expected = record;
    expected.append(QStringLiteral("0/1"));
    EXPECT_EQ(stored.fields(), expected);
    EXPECT_TRUE(stored.hasChanges());
    EXPECT_GT(stored.heapBytes(), 68);
}

TEST(StoredRecord, ShortRecordsArePaddedAndChangeListReplaced) {
    const StoredRecord stored(TraceRecord{QStringLiteral("TRACEDATA"), QStringLiteral("t")}, {});
    EXPECT_EQ(stored.fields().size(), StoredRecord::FIELD_COUNT);
    EXPECT_EQ(stored.field(1), QStringLiteral("t"));
    EXPECT_FALSE(stored.hasChanges());

    const StoredRecord marked = stored.withChangeList(u"2/5");
    EXPECT_EQ(marked.changeList(), QStringLiteral("2/5"));
    EXPECT_EQ(marked.field(1), QStringLiteral("t"));
    EXPECT_EQ(stored.changeList(), QString()); // the original is unchanged
}

TEST(StoredRecord, EveryChangeListReadsBackAsWritten) {
    // Lists held as bits and lists kept as text alike.
    const QStringList lists{"",   "0",  "1/3/63", "64", "3/1",  "01", "-0",
                            "+1", "1/", "/1",     "a",  "1//2", " 1"};
    const StoredRecord stored(TraceRecord{QStringLiteral("TRACEDATA")}, {});
    for (const QString& list : lists) {
        EXPECT_EQ(stored.withChangeList(list).changeList(), list) << list.toStdString();
        EXPECT_EQ(StoredRecord(TraceRecord{}, list).changeList(), list) << list.toStdString();
    }
}

TEST(StoredRecord, LiveFrameKeepsItsNumbersAndReadsBackItsTexts) {
    LiveFrame frame;
    frame.identifier = 0x1A0;
    frame.received = true;
    frame.timeOfDayMicros = 1'000;
    frame.deltaMicros = 100'000;
    frame.timeStamp = 77;
    frame.messageIndex = 3;
    frame.data = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    StoredRecordBuilder builder;
    const StoredRecord stored = builder.frame(frame, "1/7");

    const TraceRecord expected{"TRACEDATA",
                               "00:00:00.001",
                               "0x1A0(RX0)",
                               "01-02-03-04-05-06-07-08",
                               "3",
                               "\x01-\x02-\x03-\x04-\x05-\x06-\x07-\x08",
                               "8",
                               "00:00:00.100",
                               "77",
                               "",
                               "",
                               "",
                               "",
                               "",
                               "1-2-3-4-5-6-7-8",
                               "01-10-11-100-101-110-111-1000",
                               "1/7"};
    EXPECT_EQ(stored.fields(), expected);
    // As texts it would take nearly 200 bytes; as numbers a head of 45 bytes (identifier, three
    // times, message index, channel, byte count, flags) and the 8 data bytes.
    EXPECT_EQ(stored.heapBytes(), 45 + 8);

    // Copies, other change lists and the same texts kept as texts compare equal where the texts
    // are equal.
    StoredRecordBuilder other(0);
    EXPECT_EQ(other.copy(stored), stored);
    EXPECT_EQ(other.copy(stored).fields(), expected);
    EXPECT_EQ(StoredRecord(expected, u"1/7"), stored);
    EXPECT_EQ(stored.withChangeList(u"2").changeList(), QStringLiteral("2"));
    EXPECT_EQ(stored.withChangeList(u"2").field(trace_record::DataHex),
              QStringLiteral("01-02-03-04-05-06-07-08"));
    EXPECT_EQ(stored.withChangeList(u"9/2").changeList(), QStringLiteral("9/2"));
    EXPECT_EQ(stored.changeList(), QStringLiteral("1/7"));

    // A change list beyond the bits stays as written.
    frame.data.resize(70);
    const StoredRecord wide = builder.frame(frame, "1/65");
    EXPECT_EQ(wide.changeList(), QStringLiteral("1/65"));
    EXPECT_EQ(wide.field(trace_record::ByteCount), QStringLiteral("70"));
    EXPECT_EQ(other.copy(wide).changeList(), QStringLiteral("1/65"));
    // Its head also holds where its six texts end (4 bytes each), the change list being the last.
    EXPECT_EQ(wide.heapBytes(), 45 + 24 + 70 + 4);
}

namespace {

LiveFrame canFrame(qint64 identifier, qint64 timeStamp, int byteCount) {
    LiveFrame frame;
    frame.identifier = identifier;
    frame.received = true;
    frame.messageIndex = identifier - 0x100;
    frame.timeStamp = timeStamp;
    frame.timeOfDayMicros = 43'200'000'000 + timeStamp;
    frame.deltaMicros = 200;
    frame.data.resize(byteCount);
    for (int i = 0; i < byteCount; ++i)
        frame.data[i] = quint8(i * 37 + identifier);
    return frame;
}

} // namespace

// Every kind of record reads back the same texts from a packed chunk, whether it takes the packed
// form or keeps its own, and again from a chunk packed of a packed chunk's records, and from
// copies.
TEST(PackedChunk, EveryRecordReadsBackItsTexts) {
    StoredRecordBuilder builder;
    TraceChunk records;
    records << builder.frame(canFrame(0x1A0, 1'000, 8), "1/7");
    LiveFrame fd = canFrame(0x18DAF110, 1'050, 64);
    fd.received = false;
    fd.channel = 1;
    fd.messageIndex = -1;
    records << builder.frame(fd, "0/63");
    LiveFrame lin = canFrame(0x21, 1'100, 4);
    lin.linTexts = {"750us", "19200.00 (0.1%)", "1500us", "2000us", "3C"};
    records << builder.frame(lin, "");
    LiveFrame hidden = canFrame(0x1A0, 1'150, 8);
    hidden.dataShown = false;
    records << builder.frame(hidden, "2");
    LiveFrame late = canFrame(0x1A0, 1'200, 8);
    late.deltaMicros = qint64(1) << 33; // a first frame after hours of silence
    records << builder.frame(late, "");
    LiveFrame apart = canFrame(0x1A0, qint64(1) << 40, 8); // time stamps far apart
    records << builder.frame(apart, "");
    LiveFrame otherDay = canFrame(0x1A0, 1'300, 8);
    otherDay.timeOfDayMicros = 5; // its time of day is not the chunk's time stamp + offset
    records << builder.frame(otherDay, "");
    records << builder.frame(canFrame(0x1A0, 1'350, 70), "1/65");
    records << builder.frame(canFrame(0x1A0, 1'400, 2), "5"); // marks beyond its bytes
    LiveFrame loaded = canFrame(0x1A0, 1'450, 2); // read from a file: no direction or channel
    loaded.fromFile = true;
    const qsizetype loadedAt = records.size();
    records << builder.frame(loaded, "");
    LiveFrame lowerCase = loaded; // from a line that wrote its identifier "1a0"
    lowerCase.lowerCaseIdentifier = true;
    records << builder.frame(lowerCase, "");
    TraceRecord texts = trace_record::emptyTraceRecord();
    texts[trace_record::IdentifierKey] = QStringLiteral("0x1A0");
    texts[trace_record::DataHex] = QStringLiteral("01-02");
    records << StoredRecord(texts, u"9/2");

    const PackedChunk chunk(records);
    ASSERT_EQ(chunk.size(), records.size());
    const PackedChunk again(ownCopies(chunk));
    const PackedChunk copied = chunk.copy();
    OwnCopies gathered;
    for (const StoredRecordView& record : chunk)
        gathered.append(record);
    const TraceChunk copies = gathered.take();
    ASSERT_EQ(copies.size(), records.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        EXPECT_EQ(chunk[i].fields(), records[i].fields()) << i;
        EXPECT_EQ(again[i].fields(), records[i].fields()) << i;
        EXPECT_EQ(copied[i].fields(), records[i].fields()) << i;
        EXPECT_EQ(copies[i].fields(), records[i].fields()) << i;
        EXPECT_EQ(chunk[i].hasChanges(), records[i].hasChanges()) << i;
        EXPECT_EQ(builder.copy(chunk[i]).fields(), records[i].fields()) << i;
        EXPECT_EQ(chunk[i].withChangeList(u"3").changeList(), QStringLiteral("3")) << i;
    }
    EXPECT_EQ(chunk[loadedAt].field(trace_record::Kind), QStringLiteral("TRACEDATALOCAL"));
    EXPECT_EQ(chunk[loadedAt].field(trace_record::IdentifierKey), QStringLiteral("0x1A0"));
    EXPECT_EQ(chunk[loadedAt + 1].field(trace_record::IdentifierKey), QStringLiteral("0x1a0"));
    EXPECT_EQ(chunk[loadedAt - 1].field(trace_record::IdentifierKey), QStringLiteral("0x1A0(RX0)"));
}

// A frame's identifier number tells its key's text: a frame read with its identifier in lower case
// ("0x1a0") is counted apart from the upper-case one, in a block of its own and packed alike.
TEST(PackedChunk, AnIdentifierReadInLowerCaseIsAKeyOfItsOwn) {
    StoredRecordBuilder builder;
    LiveFrame upper = canFrame(0x1A0, 1'000, 8);
    upper.fromFile = true;
    upper.received = false;
    LiveFrame lower = upper;
    lower.lowerCaseIdentifier = true;
    lower.timeStamp += 50;
    lower.timeOfDayMicros += 50;
    const TraceChunk records{builder.frame(upper, quint64(0)), builder.frame(lower, quint64(0)),
                             builder.frame(upper, quint64(0))};
    EXPECT_EQ(records[0].frameIdentifier(), 0x1A0);
    EXPECT_EQ(records[1].frameIdentifier(), 0x1A0 + LOWER_CASE_IDENTIFIER);

    const PackedChunk chunk(records);
    EXPECT_EQ(chunk[0].frameIdentifier(), 0x1A0);
    EXPECT_EQ(chunk[1].frameIdentifier(), 0x1A0 + LOWER_CASE_IDENTIFIER);
    EXPECT_EQ(chunk[1].field(trace_record::IdentifierKey), QStringLiteral("0x1a0"));
    EXPECT_EQ(chunk[1].heapBytes(), chunk[0].heapBytes());
    const PackedChunk::Index index = chunk.index();
    ASSERT_EQ(index.groupCount(), 3);
    EXPECT_EQ(index.groupIdentifier(0), 0x1A0);
    EXPECT_EQ(index.groupIdentifier(1), 0x1A0 + LOWER_CASE_IDENTIFIER);
    ASSERT_EQ(index.groupPositions(1).size(), 1u);
    EXPECT_EQ(index.groupPositions(1)[0], 1);
}

// 100 CAN frames of 8 bytes on four record keys, by hand: a head of 32 bytes; per record its time
// stamp and delta (4 + 4), the end of its payload (2), its key slot, byte count and place in the
// index (1 + 1 + 1), and its payload, 8 data bytes and one byte of change bits; per key its
// identifier (4), message index (2), channel and direction (1 + 1) and where its records start in
// the index (1), with one more start for the records kept as texts; and 32 bytes for the shared
// count and the allocator.
TEST(PackedChunk, SizeAndIndexOfAChunkOfCanFrames) {
    for (const int byteCount : {8, 64}) {
        SCOPED_TRACE(byteCount);
        StoredRecordBuilder builder;
        TraceChunk records;
        for (int i = 0; i < 100; ++i)
            records << builder.frame(canFrame(0x100 + i % 4, 1'000 + 50 * i, byteCount),
                                     quint64(i % 3 == 0 ? 0x81 : 0));
        const PackedChunk chunk(records);
        const qint64 payload = byteCount + byteCount / 8;
        EXPECT_EQ(chunk.heapBytes(), 32 + 100 * (13 + payload) + 4 * (8 + 1) + 1 + 32);
        EXPECT_EQ(chunk[3].heapBytes(), 13 + payload);

        const PackedChunk::Index index = chunk.index();
        ASSERT_EQ(index.groupCount(), 5);
        for (int key = 0; key < 4; ++key) {
            EXPECT_EQ(index.groupIdentifier(key), 0x100 + key);
            const std::span<const quint8> positions = index.groupPositions(key);
            ASSERT_EQ(positions.size(), 25u);
            for (size_t j = 0; j < positions.size(); ++j)
                EXPECT_EQ(positions[j], key + 4 * int(j));
        }
        EXPECT_EQ(index.groupIdentifier(4), std::nullopt);
        EXPECT_TRUE(index.groupPositions(4).empty());
        EXPECT_EQ(chunk[99].field(trace_record::TimeOfDay), QStringLiteral("12:00:00.005950"));
        EXPECT_EQ(chunk[99].changeList(), QStringLiteral("0/7"));
    }
}

// Copies of more records than a block packs keep their order, and null records stay null.
TEST(PackedChunk, OwnCopiesOfManyRecordsKeepTheirOrderAndTheirNulls) {
    StoredRecordBuilder builder;
    TraceChunk records;
    for (int i = 0; i < 600; ++i)
        records << (i % 299 == 0 ? StoredRecord()
                                 : builder.frame(canFrame(0x100 + i % 7, 1'000 + 50 * i, 8),
                                                 quint64(i % 2)));
    const TraceChunk copies = ownCopies(records);
    ASSERT_EQ(copies.size(), 600);
    for (qsizetype i = 0; i < records.size(); ++i) {
        EXPECT_EQ(copies[i].isNull(), i % 299 == 0) << i;
        EXPECT_EQ(copies[i].fields(), records[i].fields()) << i;
    }
}

// A record kept as texts is indexed with the records of their own form, the last group.
TEST(PackedChunk, RecordsOfTextsFormTheLastGroup) {
    StoredRecordBuilder builder;
    TraceChunk records{builder.frame(canFrame(0x1A0, 1'000, 8), quint64(0)),
                       StoredRecord(trace_record::emptyTraceRecord(), {}),
                       builder.frame(canFrame(0x2B0, 1'050, 8), quint64(0))};
    const PackedChunk chunk(records);
    const PackedChunk::Index index = chunk.index();
    ASSERT_EQ(index.groupCount(), 3);
    EXPECT_EQ(index.groupIdentifier(1), 0x2B0);
    ASSERT_EQ(index.groupPositions(2).size(), 1u);
    EXPECT_EQ(index.groupPositions(2)[0], 1);
}

// A frame longer than any bus sends (from a damaged or foreign file) reads back whole: its binary
// text of 9 characters a byte is longer than the buffer the texts of frames are written into.
TEST(StoredRecord, AFrameOfAHundredBytesReadsBackWhole) {
    LiveFrame frame;
    frame.identifier = 0x1A0;
    frame.data.resize(100);
    std::fill(frame.data.begin(), frame.data.end(), quint8(0xFF));
    StoredRecordBuilder builder;
    const StoredRecord stored = builder.frame(frame, quint64(0));
    const QString binary = stored.field(trace_record::DataBinary);
    EXPECT_EQ(binary.size(), 100 * 9 - 1);
    EXPECT_TRUE(binary.startsWith(QStringLiteral("11111111-11111111-")));
    EXPECT_EQ(stored.field(trace_record::ByteCount), QStringLiteral("100"));
    EXPECT_EQ(PackedChunk({stored})[0].fields(), stored.fields());
}
