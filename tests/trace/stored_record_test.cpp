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
