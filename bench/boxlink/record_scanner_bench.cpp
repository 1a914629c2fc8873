// Throughput of the box record scanner over a receive stream cut into chunks of random size, as
// the receive side uses it: join the carried tail and the chunk, scan, keep the tail.

#include "boxlink/can_message_handler.h"

#include <benchmark/benchmark.h>

#include <QtEndian>

#include <random>

namespace velmar {
namespace {

constexpr qsizetype RecordSize = CanMessageHandler::RecordSize;

// The bus model's identifiers: 200 messages in ascending order.
QList<qint64> modelIds() {
    QList<qint64> ids;
    for (qint64 id = 0x100; ids.size() < 200; id += 7)
        ids.append(id);
    return ids;
}

// About `bytes` of well-formed records; with `junkPercent`, single junk bytes between records
// make up that share of the stream.
QByteArray recordStream(qsizetype bytes, double junkPercent) {
    std::mt19937 random(42);
    const QList<qint64> ids = modelIds();
    std::uniform_int_distribution<int> pickId(0, int(ids.size()));
    std::bernoulli_distribution junk(junkPercent / 100.0 * RecordSize);
    QByteArray stream;
    stream.reserve(bytes + bytes / 50);
    QByteArray record(RecordSize, '\x33');
    record[0] = 0x0A;
    record[1] = 0x09;
    record[82] = 0x0D;
    record[83] = 0x09;
    quint64 time = 0;
    while (stream.size() < bytes) {
        if (junkPercent > 0 && junk(random))
            stream.append(char(random() & 0xFF));
        const int pick = pickId(random);
        qToLittleEndian(quint32(pick < ids.size() ? ids[pick] : 0xFFFFFFF0), record.data() + 2);
        qToLittleEndian(time += 137, record.data() + 6);
        stream.append(record);
    }
    return stream;
}

void scanInRandomChunks(benchmark::State& state, double junkPercent) {
    const QByteArray stream = recordStream(state.range(0) * 1024 * 1024, junkPercent);
    const QList<qint64> ids = modelIds();
    std::mt19937 random(7);
    std::uniform_int_distribution<qsizetype> chunkSize(1, 64 * 1024);
    qsizetype records = 0;
    for (auto _ : state) {
        QByteArray buffer;
        records = 0;
        for (qsizetype at = 0; at < stream.size();) {
            const qsizetype size = std::min(chunkSize(random), stream.size() - at);
            buffer.append(stream.constData() + at, size);
            at += size;
            const MessagesParseSeq result = CanMessageHandler::checkPatternInArray(buffer, ids);
            records += result.findedPosInBuffer.size();
            if (result.bo_hasRestData)
                buffer.remove(0, result.int_RestDataLenght);
            else
                buffer.clear();
        }
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
    state.counters["records"] = double(records);
}

void BM_ScanWellFormedRecords(benchmark::State& state) {
    scanInRandomChunks(state, 0.0);
}
void BM_ScanRecordsWithOnePercentJunk(benchmark::State& state) {
    scanInRandomChunks(state, 1.0);
}

BENCHMARK(BM_ScanWellFormedRecords)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanRecordsWithOnePercentJunk)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velmar
