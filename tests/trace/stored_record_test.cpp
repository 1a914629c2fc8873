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
