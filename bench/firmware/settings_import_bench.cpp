// The settings import: the reading of a file, on a worker, for an export of a store that holds the
// layouts of large databases and for files of the same size that no export makes; and the part
// on the window's thread, the store taking the members read in steps, for the largest file the
// import takes whole.
#include "boxlink/box_command_sink.h"
#include "firmware/settings_import_reading.h"
#include "firmware/settings_transfer.h"
#include "shell/pref_service.h"
#include "shell/timer_source.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <ctime>

#include <benchmark/benchmark.h>

namespace velmar {
namespace {

class NoTimers : public TimerSource {
public:
    void singleShot(std::chrono::milliseconds, QObject*, std::function<void()>) override {}
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString written(const QString& name, const QByteArray& content) {
    const QString path = folder().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        std::abort();
    return path;
}

// The plot, icon and gauge slots of `messages` messages on both CAN channels and LIN, with the
// settings of the pages: what an export of a store used with such databases holds.
QByteArray exportOfLayouts(int messages) {
    QByteArray text = R"({"CAN_BAUDRATE":"500KBITS","MEMORY_PREF_TAG":8388608.0,)"
                      R"("APPL_THEME":"dark","CAN_DATABASES":["Body","Chassis"],)"
                      R"("FILTER_PREF":["true","false"],"FILTER_PREF_IDS":["0x1A0","0x1A1"])";
    for (const char* prefix :
         {"CAN Variantchannel0", "CAN Variantchannel1", "LIN Variantchannel0"}) {
        for (int slot = 0; slot < messages; ++slot)
            text += ",\"" + QByteArray(prefix) + "SET_PLOT_ELEMENTS" + QByteArray::number(slot) +
                    "\":\"" + QByteArray::number(slot) + "/0;1;2\"";
        for (int slot = 0; slot < 30; ++slot)
            text += ",\"" + QByteArray(prefix) + "ICON_ELEMENTS" + QByteArray::number(slot) +
                    "\":\"" + QByteArray::number(slot) + "/\"";
    }
    return text + "}";
}

// Files of at most `bytes` that no export makes.
QByteArray emptyLists(qsizetype bytes) {
    QByteArray text = R"({"CAN_BAUDRATE":[)";
    while (text.size() < bytes - 8)
        text += "[],";
    return text + "[]]}";
}

QByteArray distinctKeys(qsizetype bytes) {
    QByteArray text = "{";
    for (int i = 0; text.size() < bytes - 32; ++i)
        text += "\"k" + QByteArray::number(i) + "\":0,";
    return text + "\"last\":0}";
}

QByteArray deepMembers(qsizetype bytes) {
    const QByteArray member = R"("d":)" + QByteArray(63, '[') + QByteArray(63, ']') + ",";
    QByteArray text = "{";
    while (text.size() < bytes - member.size() - 16)
        text += member;
    return text + R"("t":"x"})";
}

// The largest files the import takes whole: every layout slot of the three variant and channel
// pairs, 8,192 plot slots each, every plot showing as many signals as fill `bytes`.
QByteArray largestImport(qsizetype bytes) {
    const std::pair<const char*, int> elements[] = {{"ICON_ELEMENTS", 30},
                                                    {"GAUGE_ELEMENTS", 6},
                                                    {"SET_GRID_STAT_ELEMENTS", 6},
                                                    {"SET_PLOT_ELEMENTS", 8192}};
    constexpr int slotCount = 3 * (30 + 6 + 6 + 8192);
    QByteArray signalList = "0";
    for (int signal = 1; (signalList.size() + 4) * slotCount + 48 * slotCount < bytes; ++signal)
        signalList += ";" + QByteArray::number(signal);
    QByteArray text = R"({"CAN_BAUDRATE":"250KBITS")";
    for (const char* prefix : {"CAN Variantchannel0", "CAN Variantchannel1", "LIN Variantchannel0"})
        for (const auto& [element, count] : elements)
            for (int slot = 0; slot < count; ++slot)
                text += ",\"" + QByteArray(prefix) + element + QByteArray::number(slot) + "\":\"" +
                        QByteArray::number(slot) + "/" + signalList + "\"";
    return text + "}";
}

class NoBox : public BoxCommandSink {
public:
    bool sendList(const QByteArray&) override { return true; }
};

void readFile(benchmark::State& state, const QByteArray& content) {
    const QString path = written(QStringLiteral("in.json"), content);
    for (auto _ : state)
        benchmark::DoNotOptimize(settings_import::read(path));
    state.SetBytesProcessed(state.iterations() * content.size());
}

void BM_ReadExportOfLayouts(benchmark::State& state) {
    readFile(state, exportOfLayouts(int(state.range(0))));
}
BENCHMARK(BM_ReadExportOfLayouts)->Arg(120)->Arg(2000)->Arg(8192)->Unit(benchmark::kMillisecond);

void BM_ReadEmptyLists(benchmark::State& state) {
    readFile(state, emptyLists(state.range(0)));
}
BENCHMARK(BM_ReadEmptyLists)->Arg(2 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

void BM_ReadDistinctKeys(benchmark::State& state) {
    readFile(state, distinctKeys(state.range(0)));
}
BENCHMARK(BM_ReadDistinctKeys)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Unit(benchmark::kMillisecond);

void BM_ReadDeepMembers(benchmark::State& state) {
    readFile(state, deepMembers(state.range(0)));
}
BENCHMARK(BM_ReadDeepMembers)->Arg(2 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

qint64 threadCpuNanos() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The window thread's part of the largest import: the whole import runs as a page runs it, to its
// summary and the box's parameters, while a timer asks the event loop every millisecond; the time
// is the longest this thread kept it waiting, in its own CPU time, and the clock's beside it.
// Into a store of no settings yet (second argument 0), and into one that holds every setting of
// the file with another value, set by the user (1).
void BM_LargestImportLongestBlock(benchmark::State& state) {
    const QByteArray content = largestImport(state.range(0));
    const QString path = written(QStringLiteral("largest.json"), content);
    QList<std::pair<QString, QVariant>> otherValues;
    if (state.range(1) != 0)
        for (const auto& [key, value] : settings_import::read(path).entries)
            otherValues.append({key, QStringLiteral("0/1")});
    NoTimers timers;
    double longestClockMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PrefService::resetForTesting();
        QFile::remove(folder().filePath(QStringLiteral("settings.json")));
        PrefService::init(folder().filePath(QStringLiteral("settings.json")), timers);
        PrefService::setDefaultValues(otherValues);
        NoBox box;
        SettingsTransfer transfer(&box);
        bool ended = false;
        transfer.importFile(path, SettingsTransfer::Origin::Menu, [&ended](bool) { ended = true; });
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(1);
        QElapsedTimer clock;
        clock.start();
        qint64 lastClock = clock.nsecsElapsed();
        qint64 lastCpu = threadCpuNanos();
        double longestCpuMs = 0;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 nowClock = clock.nsecsElapsed();
            const qint64 nowCpu = threadCpuNanos();
            longestCpuMs = std::max(longestCpuMs, double(nowCpu - lastCpu) / 1e6);
            longestClockMs = std::max(longestClockMs, double(nowClock - lastClock) / 1e6);
            lastClock = nowClock;
            lastCpu = nowCpu;
            if (ended)
                loop.quit();
        });
        tick.start();
        loop.exec();
        state.SetIterationTime(longestCpuMs / 1e3);
        state.ResumeTiming();
    }
    state.counters["longest clock ms"] = longestClockMs;
    state.counters["bytes"] = double(content.size());
    PrefService::resetForTesting();
}
BENCHMARK(BM_LargestImportLongestBlock)
    ->ArgsProduct({{2 << 20, 4 << 20}, {0, 1}})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velmar
