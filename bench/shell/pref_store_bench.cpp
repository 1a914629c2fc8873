// Speed of the settings store: a burst of setter calls, and the layout restore at every start of
// the main page (the layout lists of the selected database copied into the settings, then read
// back by the message cards), each with the one file write that follows, on a settings file that
// has been used for a while.
#include "busdb/bus_model_reader.h"
#include "busdb/busdb_keys.h"
#include "busdb/database_registry.h"
#include "busdb/dbc_file_parser.h"
#include "busdb/enciphered_json_file.h"
#include "busdb/layout_file_sync.h"
#include "cards/card_layout.h"
#include "cards/card_model_builder.h"
#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "shell/timer_source.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QDateTime>

#include <benchmark/benchmark.h>

namespace velmar {
namespace {

constexpr int MESSAGES = 300;

// The benchmarks write explicitly with PrefService::flush(); the delayed write never runs.
class NoTimers : public TimerSource {
public:
    void singleShot(std::chrono::milliseconds, QObject*, std::function<void()>) override {}
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// The store's timers and exit hook need an application object.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "bench_shell_pref_store";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// A fresh store on a settings file of about a thousand keys: layout settings of both channels
// and a few hundred others.
class UsedSettings {
public:
    UsedSettings() {
        ensureApplication();
        PrefService::resetForTesting();
        PrefService::init(_dir.filePath(QStringLiteral("settings.json")), _timers);
        for (int i = 0; i < 300; ++i)
            PrefService::setString(QStringLiteral("OTHER_SETTING_%1").arg(i), QStringLiteral("x"));
        for (const char* channel : {"channel0", "channel1"})
            for (int i = 0; i < MESSAGES; ++i)
                PrefService::setString(
                    QStringLiteral("CAN Variant%1SET_PLOT_ELEMENTS%2").arg(channel).arg(i),
                    QStringLiteral("%1/0;1").arg(i));
        PrefService::flush();
    }
    ~UsedSettings() { PrefService::resetForTesting(); }

    QString folder() const { return _dir.path(); }

private:
    QTemporaryDir _dir;
    NoTimers _timers;
};

void BM_ThousandSetterCalls(benchmark::State& state) {
    UsedSettings settings;
    int round = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            PrefService::setString(QStringLiteral("CAN Variantchannel0SET_PLOT_ELEMENTS") +
                                       QString::number(i % MESSAGES),
                                   QString::number(round + i));
        PrefService::flush();
        ++round;
    }
}
BENCHMARK(BM_ThousandSetterCalls)->Unit(benchmark::kMillisecond);

// A DBC text of `messages` messages with eight signals each.
QString generatedDbc(int messages) {
    QString text = QStringLiteral("VERSION \"\"\n\nBS_:\n\nBU_: Gateway Body\n\n");
    for (int m = 0; m < messages; ++m) {
        text += QStringLiteral("BO_ %1 Message_%2: 8 Gateway\n").arg(0x100 + m).arg(m);
        for (int s = 0; s < 8; ++s)
            text += QStringLiteral(" SG_ Signal_%1_%2 : %3|8@1+ (1,0) [0|255] \"\" Body\n")
                        .arg(m)
                        .arg(s)
                        .arg(s * 8);
        text += QLatin1Char('\n');
    }
    return text;
}

// The selected database "bench" of 300 messages, with a layout stored in its file.
void storeDatabaseWithLayout(const QString& folder) {
    PrefService::setString(APPL_LOCALPATH, folder);
    DbcFileParser parser;
    const DbcParseResult result =
        parser.parseFile(DatabaseRegistry::filePath(QStringLiteral("bench")),
                         generatedDbc(MESSAGES), false, QStringLiteral("channel0"), {}, folder);
    if (result.isError())
        throw std::runtime_error(result.errorText.toStdString());
    DatabaseRegistry(BusVariant::Can).registerImport(QStringLiteral("bench"));
    const QString prefix = LayoutFileSync::settingPrefix();
    for (int slot = 0; slot < 30; ++slot)
        PrefService::setString(prefix + QLatin1String(ICON_ELEMENTS) + QString::number(slot),
                               QStringLiteral("%1/%2").arg(slot).arg(slot % 8));
    for (int slot = 0; slot < 6; ++slot) {
        PrefService::setString(prefix + QLatin1String(GAUGE_ELEMENTS) + QString::number(slot),
                               QStringLiteral("%1/1").arg(slot));
        PrefService::setString(prefix + QLatin1String(SET_GRID_STAT_ELEMENTS) +
                                   QString::number(slot),
                               QStringLiteral("%1/2").arg(slot));
    }
    for (int slot = 1; slot <= 4; ++slot)
        PrefService::setString(prefix + QLatin1String(BOTTOM_NAVIGATION_BAR) +
                                   QString::number(slot),
                               QStringLiteral("%1/3").arg(slot));
    LayoutFileSync::saveSettingTofile(MESSAGES);
    PrefService::flush();
}

void BM_LayoutRestore300Messages(benchmark::State& state) {
    UsedSettings settings;
    storeDatabaseWithLayout(settings.folder());
    const auto parameter = BusModelReader::read();
    if (!parameter) {
        state.SkipWithError("the stored database could not be read");
        return;
    }
    const auto model = buildCardModel(*parameter, false);
    for (auto _ : state) {
        LayoutFileSync::initSettingTofile();
        const CardLayout layout =
            CardLayoutLoader(*model, QStringLiteral("CAN Variant"), QStringLiteral("channel0"))
                .load({});
        benchmark::DoNotOptimize(layout.plots.size());
        PrefService::flush();
    }
    state.counters["plots"] =
        double(CardLayoutLoader(*model, QStringLiteral("CAN Variant"), QStringLiteral("channel0"))
                   .getPlotNumber()
                   .size());
}
BENCHMARK(BM_LayoutRestore300Messages)->Unit(benchmark::kMillisecond);

// The full read of the stored database file (deciphering and building the whole JSON tree), as
// the model reader does, for comparison: the layout restore deciphers and reads the whole text
// too, but builds only the five layout lists.
void BM_StoredDatabaseRead300Messages(benchmark::State& state) {
    UsedSettings settings;
    storeDatabaseWithLayout(settings.folder());
    const QString path = *DatabaseRegistry(BusVariant::Can).selectedFilePath();
    state.counters["kB"] = double(QFileInfo(path).size()) / 1e3;
    for (auto _ : state)
        benchmark::DoNotOptimize(EncipheredJsonFile::read(path).size());
}
BENCHMARK(BM_StoredDatabaseRead300Messages)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velmar
