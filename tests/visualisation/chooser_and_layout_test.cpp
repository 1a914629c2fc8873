// The signal chooser's key logic and the reading of layout values.
#include "catalog_fixture.h"
#include "shell/pref_service.h"
#include "support/temporary_settings.h"
#include "visualisation/entry_item_page_state.h"
#include "visualisation/layout_slot.h"

#include <gtest/gtest.h>

using namespace velmar;

namespace {

const QString PLOT_KEY = QStringLiteral("CAN Variantchannel0SET_PLOT_ELEMENTS0");
const QString GAUGE_KEY = QStringLiteral("CAN Variantchannel0GAUGE_ELEMENTS1");

QString stored(const QString& key) {
    return PrefService::getString(key).value_or(QStringLiteral("<none>"));
}

bool configChanged() {
    return PrefService::getBool(QStringLiteral("CONFIG_CHANGER")).value_or(false);
}

TEST(LayoutKey, VariantAndChannelFromTheSettings) {
    test::TemporarySettings settings;
    EXPECT_EQ(layoutKey("GAUGE_ELEMENTS", 3), QStringLiteral("CAN Variantchannel0GAUGE_ELEMENTS3"));
    PrefService::setString(QStringLiteral("CAN_CHANNEL"), QStringLiteral("channel1"));
    EXPECT_EQ(layoutKey("SET_PLOT_ELEMENTS", 0),
              QStringLiteral("CAN Variantchannel1SET_PLOT_ELEMENTS0"));
    // Another variant always uses channel 0.
    PrefService::setString(QStringLiteral("CAN/LIN"), QStringLiteral("LIN Variant"));
    EXPECT_EQ(layoutKey("ICON_ELEMENTS", 2), QStringLiteral("LIN Variantchannel0ICON_ELEMENTS2"));
}

TEST(LayoutSlotValue, Parts) {
    struct Case {
        QString text;
        std::optional<int> message;
        QStringList signalIndexes;
        bool definesPlot;
    };
    const QList<Case> cases{
        {QStringLiteral("3/1;4"), 3, {QStringLiteral("1"), QStringLiteral("4")}, true},
        {QStringLiteral("3/"), 3, {}, false},
        {QStringLiteral("3/;;"), 3, {}, false},
        {QStringLiteral("/1"), std::nullopt, {QStringLiteral("1")}, false},
        {QStringLiteral("2/1;;5"), 2, {QStringLiteral("1"), QStringLiteral("5")}, true},
        {QStringLiteral("x/1"), std::nullopt, {QStringLiteral("1")}, true},
        {QStringLiteral("7"), std::nullopt, {}, false},
    };
    for (const Case& c : cases) {
        const LayoutSlotValue value = LayoutSlotValue::parse(c.text);
        EXPECT_EQ(value.message(), c.message) << c.text.toStdString();
        EXPECT_EQ(value.signalParts, c.signalIndexes) << c.text.toStdString();
        EXPECT_EQ(value.definesPlot() && value.hasSlash, c.definesPlot) << c.text.toStdString();
    }
}

TEST(EntryItemPageState, TitlesAndStoredMarks) {
    test::TemporarySettings settings;
    PrefService::setString(PLOT_KEY, QStringLiteral("3/1;4"));
    EntryItemPageState chooser(test::smallCatalog(), PLOT_KEY);
    ASSERT_EQ(chooser.allItems().size(), 5);
    EXPECT_EQ(chooser.allItems()[0].title, QStringLiteral("ECU0 :   Msg0:  0x100"));
    // Without a sending node.
    EXPECT_EQ(chooser.allItems()[1].title, QStringLiteral("sender  :  :   Msg1:  0x101"));
    QList<int> marked;
    for (const ExpansionListItems& signal : chooser.allItems()[3].children)
        if (signal.selected)
            marked.append(signal.ownIndex);
    EXPECT_EQ(marked, (QList<int>{1, 4}));
    EXPECT_FALSE(chooser.allItems()[2].children[1].selected);
}

// The key written after each tap, from a stored start value.
TEST(EntryItemPageState, KeyTable) {
    struct Step {
        int message;
        int signal;
        QString written;
    };
    struct Case {
        const char* name;
        QString key;
        QString start;
        QList<Step> steps;
    };
    const QList<Case> cases{
        {"plot adds and removes in ascending order",
         PLOT_KEY,
         QStringLiteral("3/1;4"),
         {{3, 2, QStringLiteral("3/1;2;4")},
          {3, 4, QStringLiteral("3/1;2")},
          {3, 1, QStringLiteral("3/2")},
          {3, 2, QStringLiteral("3/")}}},
        {"plot sorts as numbers",
         PLOT_KEY,
         QStringLiteral("3/9"),
         {{3, 10, QStringLiteral("3/9;10")}}},
        {"plot of another message starts a new list",
         PLOT_KEY,
         QStringLiteral("3/1;4"),
         {{2, 5, QStringLiteral("2/5")}, {2, 0, QStringLiteral("2/0;5")}}},
        {"empty plot key", PLOT_KEY, QString(), {{0, 7, QStringLiteral("0/7")}}},
        {"gauge clears, then stores",
         GAUGE_KEY,
         QStringLiteral("3/1"),
         {{3, 5, QStringLiteral("3/")}, {3, 5, QStringLiteral("3/5")}}},
        {"gauge clears from another message",
         GAUGE_KEY,
         QStringLiteral("3/1"),
         {{4, 2, QStringLiteral("4/")}, {4, 2, QStringLiteral("4/2")}}},
        {"broken value counts as empty",
         GAUGE_KEY,
         QStringLiteral("abc"),
         {{1, 3, QStringLiteral("1/3")}}},
    };
    for (const Case& c : cases) {
        test::TemporarySettings settings;
        if (!c.start.isNull())
            PrefService::setString(c.key, c.start);
        EntryItemPageState chooser(test::smallCatalog(), c.key);
        for (const Step& step : c.steps) {
            chooser.tapSignal(step.message, step.signal);
            EXPECT_EQ(stored(c.key), step.written) << c.name;
        }
        EXPECT_TRUE(chooser.changed()) << c.name;
        EXPECT_TRUE(configChanged()) << c.name;
    }
}

TEST(EntryItemPageState, AnotherMessageOnAPlotKeyClearsTheOldMarks) {
    test::TemporarySettings settings;
    PrefService::setString(PLOT_KEY, QStringLiteral("3/1;4"));
    EntryItemPageState chooser(test::smallCatalog(), PLOT_KEY);
    chooser.tapSignal(2, 5);
    EXPECT_FALSE(chooser.allItems()[3].children[1].selected);
    EXPECT_TRUE(chooser.allItems()[2].children[5].selected);
}

TEST(EntryItemPageState, LeavingWithoutATapChangesNothing) {
    test::TemporarySettings settings;
    EntryItemPageState chooser(test::smallCatalog(), GAUGE_KEY);
    EXPECT_FALSE(chooser.leave());
    EXPECT_FALSE(PrefService::getBool(QStringLiteral("CONFIG_CHANGER")).has_value());
    EXPECT_EQ(stored(GAUGE_KEY), QStringLiteral("<none>"));
}

TEST(EntryItemPageState, FilterMatchesTitlesOrShowsAll) {
    test::TemporarySettings settings;
    EntryItemPageState chooser(test::smallCatalog(), GAUGE_KEY);
    chooser.applyFilter(QStringLiteral("Msg2"));
    ASSERT_EQ(chooser.visibleItems().size(), 1);
    EXPECT_EQ(chooser.visibleItems()[0].messageIndex, 2);
    chooser.applyFilter(QStringLiteral("msg2")); // case-sensitive: no title, so all
    EXPECT_EQ(chooser.visibleItems().size(), 5);
    chooser.applyFilter(QString());
    EXPECT_EQ(chooser.visibleItems().size(), 5);
}

TEST(ValueTables, LinTablesUnderLogicalValue) {
    const auto tables = SignalValueTables::fromJson(nlohmann::ordered_json::parse(
        R"({"Door": {"logical_value": {"0": "closed"}, "physical_value": {"unit": "mm"}}})"));
    EXPECT_EQ(tables.table(QStringLiteral("Door"), true),
              (ValueTable{{QStringLiteral("0"), QStringLiteral("closed")}}));
    EXPECT_FALSE(tables.table(QStringLiteral("Window"), true).has_value());
    EXPECT_EQ(SignalValueTables::placeholders().size(), 30);
    EXPECT_EQ(SignalValueTables::placeholders().table(QStringLiteral("signal29"), false),
              (ValueTable{{QStringLiteral("29"), QStringLiteral("no signal")}}));
}

TEST(ValueTables, KeepTheStoredOrder) {
    // Sorted as texts, "10" would come before "2".
    const auto tables = SignalValueTables::fromJson(
        nlohmann::ordered_json::parse(R"({"Lamp": {"0": "Off", "2": "On", "10": "Err", "7": 7}})"));
    EXPECT_EQ(tables.table(QStringLiteral("Lamp"), false),
              (ValueTable{{"0", "Off"}, {"2", "On"}, {"10", "Err"}, {"7", "7"}}));
}

} // namespace
