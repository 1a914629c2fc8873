#pragma once

// Frames as the frame dispatcher builds them, for the trace benchmarks: CAN frames of 8 bytes on
// 64 identifiers with changing data, 50 us apart (two saturated buses).
#include "shell/pref_service.h"
#include "trace/live_frame.h"
#include "trace/trace_keys.h"
#include "trace/trace_record.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <ctime>
#include <random>

namespace velmar::bench {

inline TraceRecord canRecord(qint64 index, std::mt19937& random) {
    const qint64 id = 0x100 + qint64(random() % 64);
    std::vector<qint64> bytes(8);
    for (auto& b : bytes)
        b = random() % 4 == 0 ? qint64(random() & 0xFF) : 0x11;
    const qint64 time = 1'000'000 + index * 50;
    TraceRecord r = trace_record::emptyTraceRecord();
    r[trace_record::TimeOfDay] = trace_record::timeOfDayText(43'200'000'000 + time);
    r[trace_record::IdentifierKey] = trace_record::identifierKey(id, true, 0);
    r[trace_record::DataHex] = trace_record::buildMessageDataString(bytes);
    r[trace_record::MessageIndex] = QString::number(id - 0x100);
    r[trace_record::DataAscii] = trace_record::buildMessageAsciiDataString(bytes);
    r[trace_record::ByteCount] = QStringLiteral("8");
    r[trace_record::DeltaTime] = trace_record::timeOfDayText(3200);
    r[trace_record::RawTimeStamp] = QString::number(time);
    r[trace_record::DataDecimal] = trace_record::buildMessageDataIntegerString(bytes);
    r[trace_record::DataBinary] = trace_record::buildMessageDataBinaryString(bytes);
    return r;
}

// The same frame as the frame dispatcher hands it to the trace sheet; with 64 bytes a CAN FD one.
inline LiveFrame canFrame(qint64 index, std::mt19937& random, int byteCount = 8) {
    LiveFrame frame;
    frame.identifier = 0x100 + qint64(random() % 64);
    frame.received = true;
    frame.messageIndex = frame.identifier - 0x100;
    frame.data.resize(byteCount);
    for (auto& b : frame.data)
        b = random() % 4 == 0 ? quint8(random() & 0xFF) : 0x11;
    frame.timeStamp = 1'000'000 + index * 50;
    frame.timeOfDayMicros = 43'200'000'000 + frame.timeStamp;
    frame.deltaMicros = 3200;
    return frame;
}

// A pool of distinct frames or records to cycle through, so that a million frames need not all
// be built.
template <typename Make> auto poolOf(int size, Make make) {
    std::mt19937 random(18);
    QList<decltype(make(0, random))> pool;
    for (int i = 0; i < size; ++i)
        pool.append(make(i, random));
    return pool;
}

inline QList<LiveFrame> framePool(int size, int byteCount = 8) {
    return poolOf(size, [byteCount](qint64 index, std::mt19937& random) {
        return canFrame(index, random, byteCount);
    });
}

inline QList<TraceRecord> recordPool(int size) {
    return poolOf(size, canRecord);
}

// The identifier keys of those frames, as the trace sheet knows them.
inline QStringList identifierKeys() {
    QStringList ids;
    for (int i = 0; i < 64; ++i)
        ids.append(QString::number(0x100 + i, 16).toUpper());
    return ids;
}

// The process's resident memory in bytes.
inline qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

// New settings in a folder of their own, with a memory limit that holds every record: each
// benchmark case starts from a clean sheet, with nothing an earlier case set (its identifier
// filter, its grid filter).
inline void useTemporarySettings() {
    static QTemporaryDir folder;
    static int made = 0;
    PrefService::resetForTesting();
    PrefService::init(folder.filePath(QStringLiteral("settings_%1.json").arg(++made)));
    PrefService::setDouble(MEMORY_PREF_TAG, 8e9); // capped at half of the free memory
}

// CPU time of the calling thread so far.
inline qint64 threadCpuNanos() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// CPU time of every thread of the process so far.
inline qint64 processCpuNanos() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace velmar::bench
