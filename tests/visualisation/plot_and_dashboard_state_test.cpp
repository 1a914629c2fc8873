// The plot page's and the dashboard's logic: which slots define plots and gauges, titles, tables,
// sample windows, pause, slider and redraw pacing.
#include "catalog_fixture.h"
#include "shell/pref_service.h"
#include "support/temporary_settings.h"
#include "visualisation/chart_page_state.h"
#include "visualisation/dash_board_state.h"

#include <gtest/gtest.h>

#include <limits>

using namespace velmar;

namespace {

QString plotKey(int slot) {
    return QStringLiteral("CAN Variantchannel0SET_PLOT_ELEMENTS%1").arg(slot);
}
QString gaugeKey(int slot) {
    return QStringLiteral("CAN Variantchannel0GAUGE_ELEMENTS%1").arg(slot);
}

QList<double> values(const ChartPageState::Plot& plot) {
    QList<double> result;
    for (const LinearChartData& point : plot.points)
        result.append(point.value);
    return result;
}

class ChartPageStateTest : public ::testing::Test {
protected:
    test::TemporarySettings settings;
};

TEST_F(ChartPageStateTest, SlotsDefinePlotsInSlotOrder) {
    PrefService::setString(plotKey(0), QStringLiteral("0/1"));
    PrefService::setString(plotKey(1), QStringLiteral("1/"));     // no signal
    PrefService::setString(plotKey(2), QStringLiteral("2/1;;3")); // empty part between
    PrefService::setString(plotKey(3), QStringLiteral("/2"));     // no message
    ChartPageState state(test::smallCatalog(), {});
    ASSERT_EQ(state.plotCount(), 2);
    EXPECT_EQ(state.plots()[0].slot, 0);
    EXPECT_EQ(state.plots()[1].slot, 2);
    EXPECT_EQ(state.plots()[1].message, 2);
    EXPECT_EQ(state.plots()[1].title, QStringLiteral("S2_1\nS2_3\n"));
    EXPECT_EQ(state.plots()[1].points.front(), (LinearChartData{0, 0}));
    EXPECT_EQ(state.nextPlotKey(), plotKey(2));
    // Plot 1 shows slot 2 and takes the records [0, 1, value].
    state.takeSample(0, 1, 7);
    EXPECT_EQ(values(state.plots()[1]), (QList<double>{0, 7}));
    EXPECT_EQ(values(state.plots()[0]), (QList<double>{0}));
}

TEST_F(ChartPageStateTest, TitleFollowsTheValueTable) {
    PrefService::setString(plotKey(0), QStringLiteral("0/1;4"));
    const auto tables = SignalValueTables::fromJson(
        nlohmann::ordered_json::parse(R"({"S0_4": {"0": "A", "1": "B"}})"));
    ChartPageState state(test::smallCatalog(), tables);
    EXPECT_EQ(state.plots()[0].title, QStringLiteral("S0_1\nS0_4\n: A"));
    state.takeSample(0, 0, 1);
    EXPECT_EQ(state.plots()[0].title, QStringLiteral("S0_1\nS0_4\n: B"));
    state.takeSample(0, 0, 7);
    EXPECT_EQ(state.plots()[0].title, QStringLiteral("S0_1\nS0_4\n: B"));
}

TEST_F(ChartPageStateTest, SignalOutOfRangeAndPlaceholderTables) {
    PrefService::setString(plotKey(0), QStringLiteral("0/40"));
    PrefService::setString(plotKey(1), QStringLiteral("9/1")); // no such message
    ChartPageState state(test::smallCatalog(), {});
    ASSERT_EQ(state.plotCount(), 2);
    EXPECT_EQ(state.plots()[0].title, QStringLiteral("signal not in the list, please correct"));
    EXPECT_EQ(state.plots()[1].title, QString());
    EXPECT_EQ(state.plots()[1].valueTable, (ValueTable{{QString(), QString()}}));
}

TEST_F(ChartPageStateTest, RecordsPacingAndPause) {
    PrefService::setString(plotKey(0), QStringLiteral("0/1"));
    PrefService::setString(plotKey(1), QStringLiteral("1/1"));
    ChartPageState state(test::smallCatalog(), {});
    // A gauge record changes nothing and asks no redraw.
    EXPECT_FALSE(state.takeSample(1, 0, 5));
    EXPECT_EQ(state.plots()[0].points.size(), 1u);
    // A record of a plot that does not exist adds nothing but redraws on an even tick.
    EXPECT_TRUE(state.takeSample(0, 3, 5));
    state.setTick(1);
    EXPECT_FALSE(state.takeSample(0, 0, 5)); // stored without a redraw
    EXPECT_EQ(state.plots()[0].points.size(), 2u);
    state.setTick(2);
    state.togglePause();
    EXPECT_TRUE(state.takeSample(0, 0, 6));
    EXPECT_EQ(values(state.plots()[0]), (QList<double>{0, 5}));
    state.togglePause();
    state.takeSample(0, 0, 6);
    EXPECT_EQ(state.plots()[0].points.back(), (LinearChartData{2, 6}));
}

TEST_F(ChartPageStateTest, SliderSetsTheWindow) {
    PrefService::setString(plotKey(0), QStringLiteral("0/1"));
    ChartPageState state(test::smallCatalog(), {});
    EXPECT_EQ(state.window(0), 400.0);
    EXPECT_EQ(state.zoomFactor(0), 1.0);
    for (int i = 0; i < 450; ++i)
        state.takeSample(0, 0, i);
    EXPECT_EQ(state.plots()[0].points.size(), 400u);
    EXPECT_EQ(state.plots()[0].points.front().sampleNumber, 51);
    struct Case {
        int slider;
        double factor;
        double window;
    };
    for (const Case& c :
         {Case{100, 1.0, 500}, Case{10, 0.1, 50}, Case{5, 0.1, 25}, Case{0, 0.1, 0}}) {
        state.setSlider(c.slider);
        EXPECT_DOUBLE_EQ(state.zoomFactor(0), c.factor) << c.slider;
        EXPECT_DOUBLE_EQ(state.window(0), c.window) << c.slider;
    }
    // The window applies from the next sample on: at 0 every sample leaves the plot empty.
    state.takeSample(0, 0, 1);
    EXPECT_TRUE(state.plots()[0].points.empty());
}

TEST_F(ChartPageStateTest, RemoveLastPlotStoresItsMessageWithoutSignals) {
    PrefService::setString(plotKey(0), QStringLiteral("0/1"));
    PrefService::setString(plotKey(2), QStringLiteral("3/1;2"));
    ChartPageState state(test::smallCatalog(), {});
    EXPECT_TRUE(state.removeLastPlot());
    EXPECT_EQ(PrefService::getString(plotKey(2)), QStringLiteral("3/"));
    EXPECT_EQ(PrefService::getBool(QStringLiteral("CONFIG_CHANGER")), true);
    // A model without messages has one plot without a key: "-" does nothing.
    ChartPageState empty(SignalCatalog{}, {});
    EXPECT_EQ(empty.plotCount(), 1);
    EXPECT_FALSE(empty.removeLastPlot());
}

class DashBoardStateTest : public ::testing::Test {
protected:
    test::TemporarySettings settings;
};

TEST_F(DashBoardStateTest, AssignmentsNamesAndMaxima) {
    PrefService::setString(gaugeKey(0), QStringLiteral("1/0"));
    PrefService::setString(gaugeKey(1), QStringLiteral("1/2"));
    PrefService::setString(gaugeKey(2), QStringLiteral("1/3;4"));
    PrefService::setString(gaugeKey(3), QStringLiteral("1/"));   // message without a signal
    PrefService::setString(gaugeKey(4), QStringLiteral("9/0"));  // no such message
    PrefService::setString(gaugeKey(5), QStringLiteral("1/99")); // no such signal
    DashBoardState state(test::smallCatalog(), {});
    EXPECT_EQ(state.gauge(0).name, QStringLiteral("S1_0"));
    EXPECT_EQ(state.gauge(0).maximum, 255);
    EXPECT_EQ(state.gauge(1).maximum, 65535);
    EXPECT_EQ(state.gauge(2).maximum, std::numeric_limits<qint64>::max());
    for (int slot : {3, 4, 5}) {
        EXPECT_EQ(state.gauge(slot).name, QStringLiteral("Please assign signal")) << slot;
        EXPECT_EQ(state.gauge(slot).maximum, 250) << slot;
        EXPECT_EQ(state.meaningText(slot), QStringLiteral("value is not set")) << slot;
        // A sample for it (the cards count "1/" as signal 0) shows no number and no meaning.
        EXPECT_FALSE(state.takeSample(1, slot, 5).value) << slot;
        EXPECT_EQ(state.gauge(slot).value, 0) << slot;
        EXPECT_EQ(state.meaningText(slot), QStringLiteral("value is not set")) << slot;
    }
}

TEST_F(DashBoardStateTest, MeaningOfTheValue) {
    PrefService::setString(gaugeKey(0), QStringLiteral("0/0"));
    PrefService::setString(gaugeKey(1), QStringLiteral("0/1"));
    const auto tables = SignalValueTables::fromJson(
        nlohmann::ordered_json::parse(R"({"S0_1": {"11": "eleven", "1": "one", "2": "two"}})"));
    DashBoardState state(test::smallCatalog(), tables);
    // No table: the default one; 5 is in none of its keys and above 0.
    EXPECT_EQ(state.meaningText(0), QStringLiteral("value is not set"));
    EXPECT_TRUE(state.takeSample(1, 0, 5).tileState);
    EXPECT_EQ(state.meaningText(0), QStringLiteral("value is set"));
    state.takeSample(1, 0, 0);
    EXPECT_EQ(state.meaningText(0), QStringLiteral("value is not set"));
    // The value matches its own key exactly: "11" is not the meaning of 1.
    state.takeSample(1, 1, 1);
    EXPECT_EQ(state.meaningText(1), QStringLiteral("one"));
    state.takeSample(1, 1, 2.7);
    EXPECT_EQ(state.meaningText(1), QStringLiteral("two"));
    state.takeSample(1, 1, -3);
    EXPECT_EQ(state.meaningText(1), QStringLiteral("two"));
    // The same value again changes nothing.
    const DashBoardState::Change again = state.takeSample(1, 1, -3);
    EXPECT_FALSE(again.value);
    EXPECT_FALSE(again.tileState);
    // Plot records and slots beyond 5 are ignored.
    EXPECT_FALSE(state.takeSample(0, 0, 9).value);
    EXPECT_FALSE(state.takeSample(1, 6, 9).value);
    EXPECT_EQ(state.gauge(0).value, 0);
}

TEST_F(DashBoardStateTest, AnUnknownValueMeansTheSecondEntryInStoredOrder) {
    PrefService::setString(gaugeKey(0), QStringLiteral("0/1"));
    DashBoardState state(test::smallCatalog(),
                         SignalValueTables::fromJson(nlohmann::ordered_json::parse(
                             R"({"S0_1": {"0": "Off", "2": "On", "10": "Err"}})")));
    // 5 is no key and above 0: the table's second entry as the database stores it.
    EXPECT_TRUE(state.takeSample(1, 0, 5).tileState);
    EXPECT_EQ(state.meaningText(0), QStringLiteral("On"));
}

} // namespace
