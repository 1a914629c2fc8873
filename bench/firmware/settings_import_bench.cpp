// The settings import: the reading of a file, on a worker, for an export of a store that holds the
// layouts of large databases and for files of the same size that no export makes; and the part
// on the window's thread, the store taking the members read, for the most an importable file can
// hold.
#include "firmware/settings_transfer.h"
#include "shell/pref_service.h"
#include "shell/timer_source.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <optional>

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
    for (const char* prefix : {"CAN Variantchannel0", "CAN Variantchannel1", "LIN Variant"}) {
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

// Importable members, as many as fit in `bytes`: layout slots.
QByteArray layoutSlots(qsizetype bytes) {
    QByteArray text = "{";
    for (int i = 0; text.size() < bytes - 64; ++i)
        text += "\"CAN Variantchannel0SET_PLOT_ELEMENTS" + QByteArray::number(i) + "\":\"" +
                QByteArray::number(i) + "/\",";
    return text + "\"last\":0}";
}

template <typename Reading>
const SettingsTransfer::Entries& entriesOf(const std::optional<Reading>& reading) {
    return reading->entries;
}
const SettingsTransfer::Entries& entriesOf(const SettingsTransfer::ImportReading& reading) {
    return reading.entries;
}

void readFile(benchmark::State& state, const QByteArray& content) {
    const QString path = written(QStringLiteral("in.json"), content);
    for (auto _ : state)
        benchmark::DoNotOptimize(SettingsTransfer::readImportFile(path));
    state.SetBytesProcessed(state.iterations() * content.size());
}

void BM_ReadExportOfLayouts(benchmark::State& state) {
    readFile(state, exportOfLayouts(int(state.range(0))));
}
BENCHMARK(BM_ReadExportOfLayouts)->Arg(120)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ReadEmptyLists(benchmark::State& state) {
    readFile(state, emptyLists(state.range(0)));
}
BENCHMARK(BM_ReadEmptyLists)->Arg(1 << 20)->Arg(2 << 20)->Unit(benchmark::kMillisecond);

void BM_ReadDistinctKeys(benchmark::State& state) {
    readFile(state, distinctKeys(state.range(0)));
}
BENCHMARK(BM_ReadDistinctKeys)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Arg(2 << 20)
    ->Unit(benchmark::kMillisecond);

void BM_ReadDeepMembers(benchmark::State& state) {
    readFile(state, deepMembers(state.range(0)));
}
BENCHMARK(BM_ReadDeepMembers)->Arg(1 << 20)->Arg(2 << 20)->Unit(benchmark::kMillisecond);

// The window thread's part of the largest import the bound lets through: every member a setting.
void BM_StoreTakesLayoutSlots(benchmark::State& state) {
    const QString path = written(QStringLiteral("slots.json"), layoutSlots(state.range(0)));
    const auto reading = SettingsTransfer::readImportFile(path);
    const SettingsTransfer::Entries& entries = entriesOf(reading);
    NoTimers timers;
    PrefService::resetForTesting();
    PrefService::init(folder().filePath(QStringLiteral("settings.json")), timers);
    for (auto _ : state) {
        for (const auto& [key, value] : entries)
            benchmark::DoNotOptimize(PrefService::get(key) != value);
        PrefService::setDefaultValues(entries);
        state.PauseTiming();
        PrefService::clear();
        state.ResumeTiming();
    }
    state.counters["members"] = double(entries.size());
    PrefService::resetForTesting();
}
BENCHMARK(BM_StoreTakesLayoutSlots)->Arg(1 << 20)->Arg(2 << 20)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velmar
