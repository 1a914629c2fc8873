#include "trace/isolate_load_data.h"
#include "trace/isolate_search_for_data.h"
#include "trace/recent_key_map.h"
#include "trace/trace_file_format.h"
#include "trace/trace_file_reader.h"

#include "support/warning_collector.h"
#include "trace_test_records.h"

#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>

using namespace velmar;
namespace rec = velmar::trace_record;

namespace {

QByteArray lineOf(const TraceRecord& record, bool isLin) {
    QByteArray line;
    trace_file::appendLine(line, StoredRecord(record, {}), isLin);
    return line;
}

std::optional<TraceChunk> readText(const QByteArray& text, QHash<QString, int> indexes = {}) {
    return trace_file::read(text, indexes);
}

} // namespace

TEST(TraceFileFormat, WritesCanAndLinLines) {
    TraceRecord can =
        test::liveRecord(QStringLiteral("0x1A0(RX0)"), QStringLiteral("11-22-33"), {}, 500);
    EXPECT_EQ(lineOf(can, false), QByteArray("1A0/500/11 22 33/////\n"));

    TraceRecord lin = test::liveRecord(QStringLiteral("0x21(TX0)"), QStringLiteral("01"), {}, 7);
    lin[rec::LinChecksum] = "C";
    lin[rec::LinBreak] = "B";
    lin[rec::LinHeaderTime] = "H";
    lin[rec::LinResponseTime] = "R";
    lin[rec::LinBaudRate] = "19200";
    EXPECT_EQ(lineOf(lin, true), QByteArray("21/7/01/C/B/H/R/19200\n"));
}

TEST(TraceFileFormat, RelayedRecordWithoutTimeStampIsWrittenReadable) {
    TraceRecord relayed = test::liveRecord(QStringLiteral("0x1A0(RX0)"), QStringLiteral("01"));
    relayed[rec::RawTimeStamp].clear();
    relayed[rec::TimeOfDay] = QStringLiteral("00:00:01.000500");
    const QByteArray line = lineOf(relayed, false);
    EXPECT_EQ(line, QByteArray("1A0/1000500/01/////\n"));
    EXPECT_TRUE(readText(trace_file::header(false) + line).has_value());
}

TEST(TraceFileFormat, SavedViewRowsLoseTheirMarks) {
    const QHash<QString, QString> cells{
        {"timeStamp", "00:00:02.000"}, {"messageId", "0x1A0(RX0)**"}, {"messageIdData", "01-02**"}};
    QByteArray text = trace_file::header(false);
    trace_file::appendLine(text, trace_file::recordFromViewRow(cells, false), false);
    EXPECT_TRUE(text.endsWith("1A0/2000000/01 02/////\n"));
    EXPECT_TRUE(readText(text).has_value());
}

TEST(TraceFileFormat, ReadsALineIntoTheSixteenTexts) {
    const auto records =
        readText("Message ID(HEX)/TimeStamp(us)/Message Data(HEX)\n1A0/1000000/11 ff/////\n"
                 "1A0/2000000/ /////\n",
                 {{"1A0", 3}});
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 2);
    const TraceRecord first = records->at(0).fields();
    EXPECT_EQ(first[rec::Kind], QStringLiteral("TRACEDATALOCAL"));
    EXPECT_EQ(first[rec::TimeOfDay], QStringLiteral("00:00:01.000"));
    EXPECT_EQ(first[rec::IdentifierKey], QStringLiteral("0x1A0"));
    EXPECT_EQ(first[rec::DataHex], QStringLiteral("11-FF"));
    EXPECT_EQ(first[rec::MessageIndex], QStringLiteral("3"));
    EXPECT_EQ(first[rec::DataAscii], QString(QChar(0x11)) + u'-' + QChar(0xFF));
    EXPECT_EQ(first[rec::ByteCount], QStringLiteral("2"));
    EXPECT_EQ(first[rec::DeltaTime], QStringLiteral("00:00:01.000"));
    EXPECT_EQ(first[rec::DataDecimal], QStringLiteral("17-255"));
    EXPECT_EQ(first[rec::DataBinary], QStringLiteral("10001-11111111"));
    // A frame without answer.
    const TraceRecord second = records->at(1).fields();
    EXPECT_EQ(second[rec::DataHex], QString());
    EXPECT_EQ(second[rec::DataAscii], QString());
    EXPECT_EQ(second[rec::ByteCount], QStringLiteral("8"));
    EXPECT_EQ(second[rec::DataDecimal], QStringLiteral("78-79-65-78-83-87-69-82"));
    EXPECT_EQ(second[rec::DeltaTime], QStringLiteral("00:00:01.000"));
}

TEST(TraceFileFormat, DamagedFilesReadAsFailure) {
    const char* damaged[] = {
        "",
        "Message ID(HEX)/TimeStamp(us)/Message Data(HEX)\n",
        "x\ny\n",       // every line has fewer than two fields
        "1A0/abc/11\n", // time stamp not decimal
        "1A0/100\n",    // exactly two fields
        "1A0/100/1G\n", // a byte that is not hex
        "/100/11\n",    // no identifier
    };
    for (const char* text : damaged)
        EXPECT_FALSE(readText(text).has_value()) << text;

    const auto lower = readText("x\n1a0/100/11\n", {{"1A0", 0}});
    ASSERT_TRUE(lower.has_value());
    EXPECT_EQ(lower->at(0).field(rec::IdentifierKey), QStringLiteral("0x1a0"));
    EXPECT_EQ(lower->at(0).field(rec::MessageIndex), QStringLiteral("-1"));
}

// The writer ends every line with a line feed: a last line without one, whose data field no "/"
// closes, was cut off while the file was written or copied. It is left out and named; the lines
// before it are read. A damaged line anywhere else refuses the file, named too.
TEST(TraceFileFormat, ACutLastLineIsLeftOutAndADamagedLineIsNamed) {
    const QByteArray good = "Message ID(HEX)/TimeStamp(us)/Message Data(HEX)\n"
                            "1A0/1000/11 22 33 44 55 66 77 88/////\n";
    const struct {
        QByteArray last;
        qsizetype records; // -1: refused
        QString damage;    // empty: none
    } cases[] = {
        {"1A0/2000/11 22 33 44 5", 1, "line 3: the line is cut off and was not read"},
        {"1A0/2000/", 1, "line 3: the line is cut off and was not read"},
        {"1A0/20", 1, "line 3: the line is cut off and was not read"},
        {"1", 1, "line 3: the line is cut off and was not read"},
        {"1a0/2000/11 22 33 44 5", 1, "line 3: the line is cut off and was not read"},
        {"1A0/2000/11 22\r", 1, "line 3: the line is cut off and was not read"},
        {"1A0/2000/11 22/", 2, ""},     // the data is whole
        {"1A0/2000/11 22/////", 2, ""}, // only the line feed is missing
        {"1A0/2000/11 22\n", 2, ""},    // a whole line, written by hand
        {"1A0/2000\n", -1, "line 3: the line has no data field"},
        {"1A0/2x00/11\n", -1, "line 3: the time stamp is not a decimal number"},
        {"1G0/2000/11\n", -1, "line 3: the identifier is not a hexadecimal number"},
        {"1A0/2000/11 2G\n1A0/3000/11\n", -1, "line 3: a data byte is not a hexadecimal number"},
        {"1A0/-1/11\n", -1, "line 3: the time stamp is outside 0 to 10^16 us"},
    };
    for (const auto& [last, records, damage] : cases) {
        SCOPED_TRACE(last.toStdString());
        std::optional<trace_file::Damage> found;
        const auto read = trace_file::read(good + last, {}, nullptr, &found);
        EXPECT_EQ(read ? read->size() : -1, records);
        EXPECT_EQ(found ? found->text() : QString(), damage);
    }
}

// With no record line before it, a last line without its line feed is judged by its own form:
// ended right after its data it is whole, and with no byte it is a frame without answer. Only a
// line without a data field is cut off, which leaves a file of no record.
TEST(TraceFileFormat, AFileWhoseOnlyRecordLineLacksItsLineFeedIsRead) {
    const QByteArray can = "Message ID(HEX)/TimeStamp(us)/Message Data(HEX)\n";
    const QByteArray lin = "Message ID(HEX)/TimeStamp(us)/Message Data(HEX)/checksum/BreakLength/"
                           "Header_Time/Response_Time/Lin_baud\n";
    // The character codes of "NOANSWER".
    const QString noAnswerDecimal = "78-79-65-78-83-87-69-82";
    const struct {
        QByteArray text;
        bool read;
        QString dataHex, byteCount, dataDecimal, damage;
    } cases[] = {
        {can + "1A0/1000/11 22", true, "11-22", "2", "17-34", ""},
        {can + "1A0/1000/11 22\r", true, "11-22", "2", "17-34", ""},
        {can + "1a0/1000/11 2", true, "11-02", "2", "17-2", ""},
        {can + "1A0/2000/", true, "", "8", noAnswerDecimal, ""},
        {can + "1A0/2000/ ", true, "", "8", noAnswerDecimal, ""},
        {can + "1A0/2000/11 22/////", true, "11-22", "2", "17-34", ""},
        {lin + "1A0/1000/11 22", true, "11-22", "2", "17-34", ""},
        {"1A0/2000/11 2", true, "11-02", "2", "17-2", ""},
        {can + "1A0/20", false, "", "", "", "line 2: the line is cut off and was not read"},
        {can + "1A0", false, "", "", "", "line 2: the line is cut off and was not read"},
    };
    for (const auto& [text, read, dataHex, byteCount, dataDecimal, damage] : cases) {
        SCOPED_TRACE(text.toStdString());
        std::optional<trace_file::Damage> found;
        const auto records = trace_file::read(text, {}, nullptr, &found);
        EXPECT_EQ(found ? found->text() : QString(), damage);
        ASSERT_EQ(records.has_value(), read);
        if (!read)
            continue;
        ASSERT_EQ(records->size(), 1);
        const StoredRecord& record = records->first();
        EXPECT_EQ(record.field(rec::IdentifierKey).toUpper(), QStringLiteral("0X1A0"));
        EXPECT_EQ(record.field(rec::DataHex), dataHex);
        EXPECT_EQ(record.field(rec::ByteCount), byteCount);
        EXPECT_EQ(record.field(rec::DataDecimal), dataDecimal);
        EXPECT_EQ(record.field(rec::LinChecksum), QString());
    }
}

// Other tools end a line right after its data, and often end the file without a line feed: in a
// file whose lines all end so, the last line is whole once it holds a data field, with no byte a
// frame without answer. Where the file's lines close their data with a "/", as the writer's do,
// it was cut off.
TEST(TraceFileFormat, ALastLineWithoutLineFeedIsReadInAFileWhoseLinesEndAfterTheirData) {
    const QByteArray header = "Message ID(HEX)/TimeStamp(us)/Message Data(HEX)\n";
    const QString cut = "line 4: the line is cut off and was not read";
    const struct {
        QByteArray text;
        qsizetype records; // -1: refused
        QString damage;    // empty: none
        QString lastData;  // of the last record read
    } cases[] = {
        {header + "1A0/1000/11 22\n1A0/2000/33 44", 2, "", "33-44"},
        {header + "1A0/1000/11 22\r\n1A0/2000/33 44", 2, "", "33-44"},
        {header + "1A0/1000/11 22\r\n1A0/2000/33 44\r", 2, "", "33-44"},
        {header + "1a0/1000/11 22\n1a0/2000/33 4", 2, "", "33-04"},
        {header + "1A0/1000/11 22\n1A0/2000/ 33  44", 2, "", "33-44"}, // held as texts
        {header + "1A0/1000/ 11\n1A0/2000/33", 2, "", "33"},
        {header + "1A0/1000/11 22\n2B0/1500/55\n1A0/2000/33 44", 3, "", "33-44"},
        // No byte: a frame without answer.
        {header + "1A0/1000/11 22\n2B0/1500/55\n1A0/2000/", 3, "", ""},
        {header + "1A0/1000/11 22\n2B0/1500/55\n1A0/2000/ ", 3, "", ""},
        // No data field: cut off.
        {header + "1A0/1000/11 22\n2B0/1500/55\n1A0/20", 2, cut, "55"},
        // A damaged last line refuses the file, as any damaged line does.
        {header + "1A0/1000/11 22\n2B0/1500/55\n1A0/2000/33 4G", -1,
         "line 4: a data byte is not a hexadecimal number", ""},
        // Lines that close their data: cut off.
        {header + "1A0/1000/11 22/////\n2B0/1500/55/////\n1A0/2000/33 44", 2, cut, "55"},
        {header + "1A0/1000/11 22\n2B0/1500/55/////\n1A0/2000/33 44", 2, cut, "55"},
        {header + "1A0/1000/11 22/\n2B0/1500/ 55\n1A0/2000/33 44", 2, cut, "55"},
    };
    for (const auto& [text, records, damage, lastData] : cases) {
        SCOPED_TRACE(text.toStdString());
        std::optional<trace_file::Damage> found;
        const auto read = trace_file::read(text, {}, nullptr, &found);
        EXPECT_EQ(read ? read->size() : -1, records);
        EXPECT_EQ(found ? found->text() : QString(), damage);
        if (read && !read->isEmpty()) {
            EXPECT_EQ(read->last().field(rec::DataHex), lastData);
        }
    }
}

TEST(TraceFileFormat, TimeStampsOutsideTheRangeRefuseTheFileNamingTheLine) {
    const struct {
        QByteArray text;
        int line;
    } refused[] = {
        {QByteArray("\x00Message ID(HEX)/TimeStamp(us)/Message Data(HEX)\n", 49) +
             "1/-9000000000000000000/00\n1/9000000000000000000/00\n",
         2},
        {"1/0/00\n\n1/10000000000000001/00\n", 3},
        {"1/5/00\n2/-1/00\n", 2},
    };
    for (const auto& [text, line] : refused) {
        SCOPED_TRACE(text.toStdString());
        test::WarningCollector collector;
        EXPECT_FALSE(readText(text).has_value());
        ASSERT_EQ(collector.warnings().size(), 1);
        EXPECT_TRUE(collector.warnings().first().contains(QStringLiteral("line %1:").arg(line)))
            << collector.warnings().first().toStdString();
    }

    // 10^16 us is 115740 days and 64000 s: the time of day 17:46:40.
    const auto largest = readText("1/0/00\n1/10000000000000000/00\n");
    ASSERT_TRUE(largest.has_value());
    EXPECT_EQ(largest->at(1).field(rec::DeltaTime), QStringLiteral("17:46:40.000"));
}

// A long file is read a megabyte at a time: a damaged line is found and named in any piece.
TEST(TraceFileFormat, LargeFileRefusesTimeStampsOutsideTheRangeInAnyPart) {
    QByteArray valid = trace_file::header(false);
    constexpr int LINES = 150'000;
    for (int i = 0; i < LINES; ++i)
        valid += "1A0/" + QByteArray::number(qint64(i) * 1000) + "/11 22 33 44 55 66 77 88/////\n";
    ASSERT_GT(valid.size(), 5'000'000);

    // The first and the last line of one identifier, in the first and the last part.
    const QByteArray pair = trace_file::header(false) + "2B0/-9000000000000000000/00/////\n" +
                            valid.sliced(trace_file::header(false).size()) +
                            "2B0/9000000000000000000/00/////\n";
    const QByteArray lastOnly = valid + "2B0/9000000000000000000/00/////\n";
    const struct {
        QByteArray text;
        int line;
    } refused[] = {{pair, 2}, {lastOnly, LINES + 2}};
    for (const auto& [text, line] : refused) {
        test::WarningCollector collector;
        EXPECT_FALSE(readText(text).has_value()) << line;
        ASSERT_EQ(collector.warnings().size(), 1);
        EXPECT_TRUE(collector.warnings().first().contains(QStringLiteral("line %1:").arg(line)))
            << collector.warnings().first().toStdString();
    }
}

TEST(TraceFileFormat, DeltaTimesCountPerIdentifier) {
    const QByteArray text = trace_file::header(false) +
                            "1A0/1000/11/////\n2B0/1500/22/////\n1A0/3000/33/////\n"
                            "2B0/1501/44/////\n1A0/3000/55/////\n";
    // Delta times by identifier: 1A0 +2 ms, 2B0 +1 us, 1A0 0; the first lines show their time.
    const QStringList deltas{"00:00:00.001", "00:00:00.001500", "00:00:00.002", "00:00:00.000001",
                             "00:00:00.000"};
    const auto records = readText(text);
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), deltas.size());
    for (qsizetype i = 0; i < deltas.size(); ++i)
        EXPECT_EQ(records->at(i).field(rec::DeltaTime), deltas.at(i)) << i;
    EXPECT_FALSE(readText(text + "2B0/10000000000000001/66/////\n").has_value());
}

TEST(TraceFileFormat, LinFieldsOnlyFromLinFilesWithFullLines) {
    const QByteArray lin = trace_file::header(true) + "21/5/01/C/B/H/R/19200\n21/6/01/C\n";
    const auto records = readText(lin);
    ASSERT_TRUE(records.has_value());
    EXPECT_EQ(records->at(0).field(rec::LinChecksum), QStringLiteral("C"));
    EXPECT_EQ(records->at(0).field(rec::LinBaudRate), QStringLiteral("19200"));
    EXPECT_EQ(records->at(1).field(rec::LinChecksum), QString());

    const auto can = readText(trace_file::header(false) + "21/5/01/C/B/H/R/19200\n");
    ASSERT_TRUE(can.has_value());
    EXPECT_EQ(can->at(0).field(rec::LinChecksum), QString());
}

TEST(TraceFileFormat, PathNamesTheDayAndTimeOfTheSave) {
    const QDateTime at(QDate(2024, 3, 7), QTime(14, 3, 22, 123));
    EXPECT_EQ(trace_file::filePath("/w", at),
              QStringLiteral("/w/DataRocorded/Data_2024_3_7/messageData_14_03_22_123.csv"));
}

// 10,000 frames as the dispatcher makes them (CAN, CAN FD, LIN, relayed) through the writer and
// the reader: every written part comes back.
TEST(TraceFileRoundTrip, TenThousandMixedRecordsComeBackFieldForField) {
    std::mt19937 random(18);
    TraceChunk chunk;
    QList<TraceRecord> originals;
    for (int i = 0; i < 10'000; ++i) {
        const int kind = i % 4; // 0 CAN, 1 CAN FD, 2 LIN, 3 relayed CAN
        const int length = kind == 1 ? 64 : kind == 2 ? 1 + int(random() % 8) : int(random() % 9);
        std::vector<qint64> bytes(length);
        for (auto& b : bytes)
            b = random() & 0xFF;
        const qint64 id = kind == 2 ? random() % 64 : random() % 0x800;
        const qint64 time = 1'000'000 + qint64(i) * 250;
        TraceRecord r = rec::emptyTraceRecord();
        r[rec::IdentifierKey] = rec::identifierKey(id, i % 3 != 0, kind == 1 ? 1 : 0);
        r[rec::TimeOfDay] = rec::timeOfDayText(time);
        r[rec::DataAscii] = rec::buildMessageAsciiDataString(bytes);
        r[rec::DataHex] = length == 0 ? QString() : rec::buildMessageDataString(bytes);
        r[rec::ByteCount] = QString::number(length);
        if (kind != 3) {
            r[rec::RawTimeStamp] = QString::number(time);
            r[rec::DataDecimal] = rec::buildMessageDataIntegerString(bytes);
        }
        if (kind == 2) {
            r[rec::LinChecksum] = QString::number(random() % 256);
            r[rec::LinBreak] = QString::number(random() % 1000);
            r[rec::LinHeaderTime] = QString::number(random() % 1000);
            r[rec::LinResponseTime] = QString::number(random() % 1000);
            r[rec::LinBaudRate] = rec::linBaudRateText(520, 19200);
        }
        originals.append(r);
        chunk.append(StoredRecord(r, u"1/2")); // change lists are never written
    }

    QTemporaryDir folder;
    const QString path = folder.filePath("trace.csv");
    IsolateSearchForData writer;
    QSignalSpy written(&writer, &IsolateSearchForData::finished);
    writer.start(path, true, test::packedChunks(chunk));
    ASSERT_TRUE(written.wait(10'000));
    ASSERT_TRUE(written[0][0].value<TraceWriteResult>().written);

    IsolateLoadData reader;
    QSignalSpy read(&reader, &IsolateLoadData::finished);
    reader.start(path, {}, std::numeric_limits<qint64>::max());
    ASSERT_TRUE(read.wait(10'000));
    const auto file = read[0][0].value<std::shared_ptr<LoadedTraceFile>>();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->leftOut, 0);
    QList<TraceRecord> records;
    for (const PackedChunk& packed : file->chunks.chunks())
        for (const StoredRecordView& record : packed)
            records.append(record.fields());
    ASSERT_EQ(records.size(), originals.size());

    QSet<QString> keysSeen;
    for (qsizetype i = 0; i < originals.size(); ++i) {
        const TraceRecord& o = originals[i];
        const TraceRecord& back = records[i];
        const QString key = o[rec::IdentifierKey].section(u'(', 0, 0);
        ASSERT_EQ(back[rec::IdentifierKey], key) << i;
        ASSERT_EQ(back[rec::TimeOfDay], o[rec::TimeOfDay]) << i;
        ASSERT_EQ(back[rec::RawTimeStamp], QString::number(1'000'000 + i * 250)) << i;
        ASSERT_EQ(back[rec::DataHex], o[rec::DataHex]) << i;
        ASSERT_EQ(back[rec::DataAscii], o[rec::DataAscii]) << i;
        if (!o[rec::DataHex].isEmpty()) {
            ASSERT_EQ(back[rec::ByteCount], o[rec::ByteCount]) << i;
            if (!o[rec::DataDecimal].isEmpty()) { // relayed records carry no decimal text
                ASSERT_EQ(back[rec::DataDecimal], o[rec::DataDecimal]) << i;
            }
        }
        for (const int lin : {rec::LinChecksum, rec::LinBreak, rec::LinHeaderTime,
                              rec::LinResponseTime, rec::LinBaudRate})
            ASSERT_EQ(back[lin], o[lin]) << i << " field " << lin;
        ASSERT_EQ(back[rec::MessageIndex], QStringLiteral("-1"));
        // Change lists are not written; the reader marks the first line of an identifier with
        // none.
        if (!keysSeen.contains(key)) {
            ASSERT_EQ(back[StoredRecord::CHANGE_LIST], QString()) << i;
        }
        keysSeen.insert(key);
    }
}

TEST(TraceFileWriter, FailedWriteLeavesTheOldFileAndSaysSo) {
    QTemporaryDir folder;
    const QString path = folder.filePath("missing/trace.csv");
    const TraceWriteResult result = IsolateSearchForData::write(path, false, {});
    EXPECT_FALSE(result.written);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

// A file of several pieces reads as line after line, delta times across the pieces included.
TEST(TraceFileFormat, LargeFileKeepsDeltaTimesAcrossItsParts) {
    QByteArray text = trace_file::header(false);
    constexpr int LINES = 250'000;
    for (int i = 0; i < LINES; ++i)
        text += "1A0/" + QByteArray::number(qint64(i) * 1000) + "/11 22 33 44 55 66 77 88/////\n";
    text += "2B0/5000000/01/////\n";
    const auto records = readText(text);
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), LINES + 1);
    EXPECT_EQ(records->at(0).field(rec::DeltaTime), QStringLiteral("00:00:00.000"));
    for (int i = 1; i < LINES; ++i)
        ASSERT_EQ(records->at(i).field(rec::DeltaTime), QStringLiteral("00:00:00.001")) << i;
    EXPECT_EQ(records->last().field(rec::DeltaTime), QStringLiteral("00:00:05.000"));

    text += "2B0/x/01/////\n"; // one damaged line anywhere fails the whole file
    EXPECT_FALSE(readText(text).has_value());
}

namespace {

QByteArray savedAgain(const QByteArray& text, bool isLin) {
    const auto records = readText(text);
    if (!records)
        return "refused";
    return *trace_file::fileText(test::packedChunks(*records), isLin);
}

QByteArray bytes64() {
    QByteArray data;
    for (int i = 0; i < 64; ++i)
        data += (i ? " " : "") + QByteArray::number(i * 4, 16).toUpper().rightJustified(2, '0');
    return data;
}

} // namespace

// What a file holds comes back byte for byte from "Save All" after a load; lines written
// otherwise come back in the writer's form.
TEST(TraceFileRoundTrip, LinesLoadedAndSavedAgain) {
    const QByteArray can = trace_file::header(false);
    const QByteArray lin = trace_file::header(true);
    const struct {
        QByteArray lines;
        QByteArray saved = {}; // empty: the same lines
        bool isLin = false;
    } cases[] = {
        {can + "1A0/500/11 22 33/////\n"},
        {can + "7FF/86400000001/00/////\n"},                                 // a day later
        {can + "18DAF110/10000000000000000/02 10 03 00 00 00 00 00/////\n"}, // extended
        {can + "00/0/FF/////\n"},
        {can + "1A0/500/" + bytes64() + "/////\n"}, // CAN FD, 64 bytes
        {can + "1A0/500//////\n"},                  // no answer or an error frame
        {can + "1A0/500/4E 4F 41 4E 53 57 45 52/////\n", can + "1A0/500//////\n"}, // "NOANSWER"
        {can + "01A0/500/11/////\n1a0/600/ab/////\n",
         can + "01A0/500/11/////\n1a0/600/AB/////\n"}, // identifiers written otherwise
        {can + "1A0/500/1FF/////\n"},                  // a value beyond a byte
        {can + "1A0/500/" + bytes64() + " 01/////\n"}, // 65 bytes
        {lin + "21/5/01/C/B/H/R/19200\n", {}, true},   // LIN texts
        {lin + "21/5/01/3/4/5/6/\n", {}, true},
        {lin + "21/5/01/C/B/H/R/19200 (0.00%)\n", {}, true},
        {lin + "21/5/01/\xC3\xA4/B/H/R/x\n", {}, true}, // LIN texts beyond ASCII
        // Written by hand or by other tools.
        {can + "1A0/0500/1 2/////\n", can + "1A0/500/01 02/////\n"},
        {can + "1A0/500/ 11  22 /////\n", can + "1A0/500/11 22/////\n"},
        {can + "1A0/500/11 22\n", can + "1A0/500/11 22/////\n"},
        {can + "1A0/500/11 22/////\r\n", can + "1A0/500/11 22/////\n"},
        {can + "1A0/500/11 22\r\n", can + "1A0/500/11 22/////\n"},
        {can + "1a0/500/11 22\n", can + "1a0/500/11 22/////\n"},
        {lin + "21/6/01\n", lin + "21/6/01/////\n", true},
        {lin + "3c/5/01/C/B/H/R/19200\n", {}, true},
        {can + "1A0/500/11/a/b/c/d/e/f\n", can + "1A0/500/11/////\n"},
        {can + "1A0/500/11/////\n" + can + "\n1A0/600/12/////\n",
         can + "1A0/500/11/////\n1A0/600/12/////\n"}, // a header between the lines
        {lin + "21/6/01/C\n", lin + "21/6/01/////\n", true},
        {can + "21/5/01/C/B/H/R/19200\n", can + "21/5/01/////\n"}, // LIN texts of a CAN file
    };
    for (const auto& [lines, saved, isLin] : cases) {
        SCOPED_TRACE(lines.toStdString());
        EXPECT_EQ(savedAgain(lines, isLin), saved.isEmpty() ? lines : saved);
    }
}

// A line read into numbers has the texts of the same frame taken live, but for the kind and the
// record key, which a file does not know, and binary bytes without leading zeros; it takes the
// memory of that live frame.
TEST(TraceFileFormat, ALoadedFrameReadsAsTheSameFrameTakenLive) {
    const auto records = readText(trace_file::header(true) + "1A0/90000000500/11 80 FF/////\n"
                                                             "1A0/90000001000/11 81 FF/////\n"
                                                             "21/7/01/C/B/H/R/19230.77 (0.31%)\n",
                                  {{"1A0", 4}, {"21", 2}});
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 3);

    LiveFrame first;
    first.identifier = 0x1A0;
    first.received = true;
    first.timeStamp = 90'000'000'500;
    first.timeOfDayMicros = 3'600'000'500; // 90000 s is a day and an hour
    first.deltaMicros = first.timeOfDayMicros;
    first.messageIndex = 4;
    first.data = {0x11, 0x80, 0xFF};
    LiveFrame second = first;
    second.timeStamp += 500;
    second.timeOfDayMicros += 500;
    second.deltaMicros = 500;
    second.data[1] = 0x81;
    LiveFrame lin;
    lin.identifier = 0x21;
    lin.timeStamp = lin.timeOfDayMicros = lin.deltaMicros = 7;
    lin.messageIndex = 2;
    lin.data = {0x01};
    lin.linTexts = QStringList{"B", "19230.77 (0.31%)", "H", "R", "C"};

    StoredRecordBuilder builder;
    const StoredRecord live[] = {builder.frame(first, quint64(0)),
                                 builder.frame(second, quint64(1) << 1),
                                 builder.frame(lin, quint64(0))};
    const QString keys[] = {"0x1A0", "0x1A0", "0x21"};
    const QString binary[] = {"10001-10000000-11111111", "10001-10000001-11111111", "1"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TraceRecord expected = live[i].fields();
        expected[rec::Kind] = "TRACEDATALOCAL";
        expected[rec::IdentifierKey] = keys[i];
        expected[rec::DataBinary] = binary[i];
        EXPECT_EQ(records->at(i).fields(), expected);
        EXPECT_EQ(records->at(i).heapBytes(), live[i].heapBytes());
    }
    EXPECT_EQ(records->at(0).field(rec::DeltaTime), QStringLiteral("01:00:00.000500"));
    EXPECT_EQ(records->at(1).changeList(), QStringLiteral("1"));
    EXPECT_EQ(records->at(2).field(rec::LinBaudRate), QStringLiteral("19230.77 (0.31%)"));
}

// Whether a line is held as numbers or as texts, it reads the same: here each line of the writer's
// form beside the same line with odd blanks, which is kept as texts.
TEST(TraceFileFormat, LinesHeldAsNumbersOrAsTextsReadTheSame) {
    const QByteArray lines[] = {
        "1A0/1000/11 22 33 44 55 66 77 88/////",
        "1A0/3000/11 23 33 44 55 66 77 89/////",
        "7FF/3001/C0 FF 7F 80 00/////",
        "1A0/1003000/11 23/////",
        "1A0/1003500/11 23 00/////",
        "18DAF110/5/" + bytes64() + "/////",
    };
    QByteArray writerForm = trace_file::header(false);
    QByteArray oddForm = trace_file::header(false);
    for (const QByteArray& line : lines) {
        writerForm += line + "\n";
        const qsizetype data = line.indexOf('/', line.indexOf('/') + 1) + 1;
        oddForm += line.left(data) + " " + line.mid(data) + "\n";
    }
    const auto numbers = readText(writerForm, {{"1A0", 3}});
    const auto texts = readText(oddForm, {{"1A0", 3}});
    ASSERT_TRUE(numbers.has_value());
    ASSERT_TRUE(texts.has_value());
    ASSERT_EQ(numbers->size(), std::size(lines));
    ASSERT_EQ(texts->size(), std::size(lines));
    for (qsizetype i = 0; i < numbers->size(); ++i) {
        EXPECT_EQ(numbers->at(i).fields(), texts->at(i).fields()) << i;
        EXPECT_LT(numbers->at(i).heapBytes(), texts->at(i).heapBytes()) << i;
    }
    // Marks by hand: 1A0 changed bytes 1 and 7, then its length only, then again.
    const QStringList marks{"", "1/7", "", "", "", ""};
    for (qsizetype i = 0; i < numbers->size(); ++i)
        EXPECT_EQ(numbers->at(i).changeList(), marks[i]) << i;
}

// The change marks of a file: every data change is marked, whatever the delta time; lines of one
// identifier compare whether held as numbers or as texts; an identifier written otherwise is a
// record key of its own.
TEST(TraceFileFormat, EveryDataChangeOfARecordKeyIsMarked) {
    const auto records = readText(trace_file::header(false) + "1A0/1000000/11 22/////\n"
                                                              "1A0/2000000/11 23/////\n"
                                                              "1A0/3000000/ 12  23/////\n"
                                                              "1a0/3500000/13 23/////\n"
                                                              "1A0/4000000/12 24/////\n"
                                                              "1A0/5000000//////\n"
                                                              "1A0/6000000/12/////\n");
    ASSERT_TRUE(records.has_value());
    // Split at "-", the empty data of a frame without answer is one empty byte text.
    const QStringList marks{"", "1", "0", "", "1", "0", "0"};
    ASSERT_EQ(records->size(), marks.size());
    for (qsizetype i = 0; i < marks.size(); ++i)
        EXPECT_EQ(records->at(i).changeList(), marks[i]) << i;
}

namespace {

// `count` bytes, byte i being (i + shift) modulo 256, in hex joined by `separator`.
QByteArray bytesText(int count, int shift, char separator) {
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += separator;
        text += QByteArray::number((i + shift) % 256, 16).toUpper().rightJustified(2, '0');
    }
    return text;
}

// The records of `text` read by one reader in pieces of `pieceSize` bytes.
std::optional<TraceChunk> readInPieces(QByteArrayView text, qsizetype pieceSize) {
    TraceRecordList list;
    TraceFileReader reader(list, {});
    for (qsizetype at = 0; at < text.size(); at += pieceSize) {
        if (!reader.read(text.sliced(at, std::min(pieceSize, text.size() - at))))
            break;
    }
    if (!reader.finish())
        return std::nullopt;
    return std::move(list.records);
}

} // namespace

// Lines of more and more values, kept as texts, up to a data text of 36,000 characters: each is
// compared with the previous line of its identifier however long its texts grow, and however the
// file is cut into pieces.
TEST(TraceFileFormat, LinesOfManyValuesAreMarkedAgainstThePreviousLine) {
    // Line k holds counts[k] values (i + k) modulo 256: every byte differs from the line before,
    // as far as both have bytes. The last line repeats the one before it. The blank before the
    // data keeps even a short line as texts.
    QList<int> counts{40};
    while (counts.last() < 12'000)
        counts.append(std::min(12'000, counts.last() + std::max(1, counts.last() / 25)));
    counts.append(12'000);
    QByteArray text = trace_file::header(false);
    for (qsizetype k = 0; k < counts.size(); ++k) {
        const int shift = int(std::min<qsizetype>(k, counts.size() - 2));
        text += "1A0/" + QByteArray::number(1000 * (k + 1)) + "/ " +
                bytesText(counts[k], shift, ' ') + "/////\n";
    }
    for (const qsizetype pieceSize : {qsizetype(0), qsizetype(4096), qsizetype(7)}) {
        SCOPED_TRACE(testing::Message() << "pieces of " << pieceSize);
        const auto records = pieceSize == 0 ? readText(text) : readInPieces(text, pieceSize);
        ASSERT_TRUE(records.has_value());
        ASSERT_EQ(records->size(), counts.size());
        QStringList changed;
        for (qsizetype k = 0; k + 1 < counts.size(); ++k) {
            EXPECT_EQ(records->at(k).field(rec::DataHex), bytesText(counts[k], int(k), '-')) << k;
            EXPECT_EQ(records->at(k).field(rec::ByteCount), QString::number(counts[k])) << k;
            EXPECT_EQ(records->at(k).changeList(), changed.join(u'/')) << k;
            changed.clear();
            for (int i = 0; i < counts[k]; ++i)
                changed += QString::number(i);
        }
        EXPECT_EQ(records->last().field(rec::DataHex),
                  records->at(counts.size() - 2).field(rec::DataHex));
        EXPECT_EQ(records->last().changeList(), QString());
    }
}

// The reader keeps the last time stamp and data of IDENTIFIERS_KEPT identifiers, the most recently
// seen: a file of no more identifiers reads exactly; beyond them, an identifier whose state was
// forgotten reads as new, with its time of day as delta time and no change marks.
TEST(TraceFileFormat, TheStateOfTheLeastRecentIdentifierIsForgottenBeyondTheBound) {
    const struct {
        qsizetype others; // identifiers between two lines of 1A0
        const char* delta;
        const char* changes;
    } cases[] = {
        {IDENTIFIERS_KEPT - 1, "00:00:02.000", "0"},
        {IDENTIFIERS_KEPT, "00:00:03.000", ""},
    };
    // The second line of 1A0 in the writer's form, held as numbers, and kept as texts.
    for (const QByteArray last : {"1A0/3000000/22/////\n", "1A0/3000000/ 22/////\n"}) {
        for (const auto& [others, delta, changes] : cases) {
            SCOPED_TRACE(testing::Message() << last.toStdString() << others << " others");
            QByteArray text = trace_file::header(false) + "1A0/1000000/11/////\n";
            for (qsizetype i = 0; i < others; ++i)
                text += QByteArray::number(0x1000 + i, 16).toUpper() + "/2000000/00/////\n";
            const auto records = readText(text + last);
            ASSERT_TRUE(records.has_value());
            ASSERT_EQ(records->size(), others + 2);
            EXPECT_EQ(records->last().field(rec::DeltaTime), QString::fromLatin1(delta));
            EXPECT_EQ(records->last().changeList(), QString::fromLatin1(changes));
        }
    }
}

namespace {

// A file's text of `lines` lines of one data byte, a millisecond apart, cycling through
// `identifiers`.
QByteArray fileOf(int lines, const QList<QByteArray>& identifiers) {
    QByteArray text = trace_file::header(false);
    for (int i = 0; i < lines; ++i)
        text += identifiers[i % identifiers.size()] + '/' +
                QByteArray::number(1'000'000 + 1000 * i) + "/01/////\n";
    return text;
}

// The records of a file read and packed under `limit` bytes, as a load does where it reads.
LoadedTraceFile packed(const QByteArray& text, qint64 limit) {
    LoadedTraceFilePacker packer(limit);
    TraceFileReader reader(packer, {});
    EXPECT_TRUE(reader.read(text));
    EXPECT_TRUE(reader.finish());
    return packer.finish();
}

// A CAN file of `lines` frames with each line ended by `lineEnd`: frame i has the identifier 1A0,
// 2B0 or 120 in turn (in lower case when `lowerCase`), time stamp 1000 + 250 i us and eight data
// bytes, byte 0 being i / 3 and byte 5 i / 6 (modulo 256), the others 11.
QByteArray framesFile(int lines, QByteArrayView lineEnd, bool lowerCase) {
    const QByteArray identifiers[] = {"1A0", "2B0", "120"};
    QByteArray text = trace_file::header(false);
    for (int i = 0; i < lines; ++i) {
        const QByteArray& identifier = identifiers[i % 3];
        QByteArray data(8, char(0x11));
        data[0] = char(i / 3);
        data[5] = char(i / 6);
        text += (lowerCase ? identifier.toLower() : identifier) + '/' +
                QByteArray::number(1000 + 250 * i) + '/' + data.toHex(' ').toUpper();
        text += lineEnd;
    }
    return text;
}

qint64 heapBytesOf(const TraceChunk& records) {
    qint64 bytes = 0;
    for (const StoredRecord& record : records)
        bytes += record.heapBytes();
    return bytes;
}

qint64 heapBytesOf(const ChunkLease& chunks) {
    qint64 bytes = 0;
    for (const PackedChunk& chunk : chunks)
        bytes += chunk.heapBytes();
    return bytes;
}

} // namespace

// A file is packed where it is read, a chunk at a time under the memory limit: the newest chunks
// that fit are kept and the oldest counted as left out, so that held and left out add up to the
// file's lines; every identifier is listed in the order it first comes, also those of the records
// left out. (10 chunks of 100 one-byte frames of one identifier fit under 17 KB, 17,408 bytes, and
// 11 do not: see the sheet's tests. Under 1 KB only the newest is kept.) So does the load of a
// file from the disk.
TEST(LoadedTraceFile, IsPackedUnderTheLimitWhereItIsRead) {
    const QByteArray text = fileOf(1500, {"1A0"});
    QTemporaryDir folder;
    const QString path = folder.filePath("trace.csv");
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    ASSERT_EQ(written.write(text), text.size());
    written.close();
    const std::function<LoadedTraceFile(qint64)> packings[] = {
        [&](qint64 limit) { return packed(text, limit); },
        [&](qint64 limit) {
            const auto loaded = IsolateLoadData::load(path, {}, limit);
            EXPECT_NE(loaded, nullptr);
            return loaded ? std::move(*loaded) : LoadedTraceFile();
        },
    };
    const struct {
        qint64 limit;
        qint64 held;
    } cases[] = {{qint64(1) << 30, 1500}, {17408, 1000}, {1024, 100}};
    for (const auto& c : cases) {
        for (size_t way = 0; way < std::size(packings); ++way) {
            SCOPED_TRACE(testing::Message() << c.limit << (way == 0 ? " packed" : " loaded"));
            const LoadedTraceFile file = packings[way](c.limit);
            EXPECT_EQ(file.chunks.recordCount(), c.held);
            EXPECT_EQ(file.leftOut, 1500 - c.held);
            ASSERT_GT(file.chunks.chunkCount(), 0);
            // Beyond the newest chunk, kept however small the limit.
            if (file.chunks.chunkCount() > 1) {
                EXPECT_LE(file.chunks.memoryUsed(), c.limit);
            }
            // The newest records, in order.
            EXPECT_EQ(file.chunks.chunks().front().first().field(rec::RawTimeStamp),
                      QString::number(1'000'000 + 1000 * (1500 - c.held)));
            EXPECT_EQ(file.chunks.chunks().back().last().field(rec::RawTimeStamp),
                      QString::number(1'000'000 + 1000 * 1499));
        }
    }

    const LoadedTraceFile mixed = packed(fileOf(1500, {"2B0", "1A0", "2B0", "03C0", "1a0"}), 1024);
    EXPECT_EQ(mixed.identifierKeys, (QStringList{"2B0", "1A0", "03C0", "1a0"}));
}

// A store takes a file packed under another limit, as when the limit changed while the file was
// read: it holds the file's newest records under its own limit, in blocks of its own size, and
// tells how many more it dropped; its chunks' ids go on from its own.
TEST(LoadedTraceFile, AStoreTakesAFilePackedUnderAnotherLimit) {
    LoadedTraceFile file = packed(fileOf(1500, {"1A0"}), qint64(1) << 30);
    TraceChunkStore store;
    store.setMemoryLimit(17408);
    const std::optional<TraceChunk> before = trace_file::read(fileOf(300, {"2B0"}), {});
    ASSERT_TRUE(before.has_value());
    store.storeRecords(std::span(before->constData(), size_t(before->size())));
    store.clear(); // as a load empties the store: ids 0 to 2 went before the file
    const quint64 firstId = store.nextChunkId();
    ASSERT_EQ(firstId, 3u);
    EXPECT_EQ(store.adoptChunks(std::move(file.chunks)), 500);
    EXPECT_EQ(store.recordCount(), 1000);
    EXPECT_LE(store.memoryUsed(), 17408);
    EXPECT_EQ(store.nextChunkId(), firstId + 15); // 5 dropped, 10 held
    EXPECT_EQ(store.chunks().front().first().field(rec::RawTimeStamp), QStringLiteral("1500000"));
}

// Tools write the lines of a trace file in other forms than the writer: ended right after the data
// bytes, with CR LF, or with the identifier in lower case. The same frames in any of these forms
// read back as the same records (a lower-case identifier keeps its case in the record key and takes
// the message index of its own spelling), are saved again in the writer's form (with the
// identifier as read), and take as little memory as the writer's lines, read and held alike.
TEST(TraceFileFormat, EveryLineFormReadsSavesAndIsHeldAsTheWrittenLines) {
    constexpr int LINES = 3000;
    const QHash<QString, int> model{{"1A0", 3}, {"2b0", 7}, {"120", 5}};
    const QByteArray writtenText = framesFile(LINES, "/////\n", false);
    const auto written = readText(writtenText, model);
    ASSERT_TRUE(written.has_value());
    ASSERT_EQ(written->size(), LINES);
    // The writer's lines, by hand: 1A0 every third line, 750 us apart; its byte 0 changes on each
    // of its lines, its byte 5 on every second one.
    const TraceRecord third = written->at(3).fields();
    EXPECT_EQ(third[rec::IdentifierKey], QStringLiteral("0x1A0"));
    EXPECT_EQ(third[rec::MessageIndex], QStringLiteral("3"));
    EXPECT_EQ(third[rec::DataHex], QStringLiteral("01-11-11-11-11-00-11-11"));
    EXPECT_EQ(third[rec::DeltaTime], QStringLiteral("00:00:00.000750"));
    EXPECT_EQ(third[StoredRecord::CHANGE_LIST], QStringLiteral("0"));
    EXPECT_EQ(written->at(6).changeList(), QStringLiteral("0/5"));
    EXPECT_EQ(written->at(4).field(rec::MessageIndex), QStringLiteral("-1"));
    EXPECT_EQ(written->at(5).field(rec::MessageIndex), QStringLiteral("5"));
    const ChunkLease writtenHeld = test::packedChunks(*written);
    const double writtenReadBytes = double(heapBytesOf(*written));
    const double writtenHeldBytes = double(heapBytesOf(writtenHeld));

    const struct {
        const char* form;
        QByteArrayView lineEnd;
        bool lowerCase;
    } forms[] = {
        {"ended after the data", "\n", false},
        {"CR LF", "/////\r\n", false},
        {"ended after the data, CR LF", "\r\n", false},
        {"a lower-case identifier", "/////\n", true},
        {"a lower-case identifier, ended after the data", "\n", true},
    };
    for (const auto& [form, lineEnd, lowerCase] : forms) {
        SCOPED_TRACE(form);
        const auto records = readText(framesFile(LINES, lineEnd, lowerCase), model);
        ASSERT_TRUE(records.has_value());
        ASSERT_EQ(records->size(), LINES);
        const ChunkLease held = test::packedChunks(*records);
        for (qsizetype i = 0; i < LINES; ++i) {
            TraceRecord expected = written->at(i).fields();
            if (lowerCase) {
                expected[rec::IdentifierKey] = expected[rec::IdentifierKey].toLower();
                expected[rec::MessageIndex] = QStringList{"-1", "7", "5"}[i % 3];
            }
            ASSERT_EQ(records->at(i).fields(), expected) << i;
            ASSERT_EQ(held.at({i / TraceChunkStore::CHUNK_SIZE, i % TraceChunkStore::CHUNK_SIZE})
                          .fields(),
                      expected)
                << i;
        }
        EXPECT_EQ(trace_file::fileText(held, false),
                  lowerCase ? framesFile(LINES, "/////\n", true) : writtenText);
        EXPECT_NEAR(double(heapBytesOf(*records)), writtenReadBytes, 0.02 * writtenReadBytes);
        EXPECT_NEAR(double(heapBytesOf(held)), writtenHeldBytes, 0.02 * writtenHeldBytes);
    }
}
