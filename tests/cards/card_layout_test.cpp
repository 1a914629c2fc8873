/*
 * Turns saved slot texts into a card layout and checks the result. The slot tests store texts such
 * as "0/1" under keys joined from variant, channel, element name and slot number, then build a
 * loader over the fixture's model and compare what it reads. The two numbers are zero-based
 * positions of a message and of its field line, so "0/1" is Gear of Engine. A text that names no
 * usable line leaves its slot unassigned. Preferences and model changes must be in place before
 * the loader reads them.
 */
#include "cards/card_layout.h"

#include "card_test_model.h"
#include "shell/pref_service.h"
#include "support/temporary_settings.h"

#include <gtest/gtest.h>

using namespace velmar;
using velmar::test::testMessage;

namespace {

class CardLayoutTest : public ::testing::Test {
protected:
    // Builds a new loader on each call, so a model or preference changed earlier in the test takes
    // effect. The default arguments must match the key prefix that set() writes.
    CardLayoutLoader loader(const QString& variant = "CAN Variant",
                            const QString& channel = "channel0") const {
        return CardLayoutLoader(model, variant, channel);
    }
    // Slot 3 of ICON_ELEMENTS is stored under "CAN Variantchannel0ICON_ELEMENTS3". The prefix is
    // fixed, so a loader for another variant or channel looks under other keys.
    void set(const char* element, int slot, const QString& value) {
        PrefService::setString(QStringLiteral("CAN Variantchannel0") + QLatin1String(element) +
                                   QString::number(slot),
                               value);
    }

    // Exists for the whole test body. The expectations need keys that a test leaves unset to be
    // absent, such as gauge slot 1.
    test::TemporarySettings settings;
    // The order matters: slot texts refer to these messages and fields by position, not by
    // identifier or name.
    CardModel model{{testMessage("Engine", 0x100, 8, {{"Speed", 16}, {"Gear", 4}, {"Fill", 44}}),
                     testMessage("Door", 0x200, 2, {{"Open", 1}, {"Reserved_bits_0", 31}}),
                     testMessage("Light", 0x300, 8, {{"On", 8}})},
                    false};
};

} // namespace

TEST_F(CardLayoutTest, DiagnosticResponseIdentifierFollowsTheChannel) {
    EXPECT_EQ(loader().getdiagnoseid(), 0x501);
    PrefService::setString("ISOTP_TAG", "0x7E0/0x7E8/0x7E1/0x7E9");
    // The tag is split at its slashes. Until CAN_CHANNEL is set the second part counts; with
    // channel1 it is the fourth.
    EXPECT_EQ(loader().getdiagnoseid(), 0x7E8);
    PrefService::setString("CAN_CHANNEL", "channel1");
    EXPECT_EQ(loader().getdiagnoseid(), 0x7E9);
    PrefService::setString("ISOTP_TAG", "0x7E0/0x7E8/0x7E1");
    // Three parts leave none for channel1, so the default 0x501 returns. A fourth part that is not
    // a hexadecimal number does the same.
    EXPECT_EQ(loader().getdiagnoseid(), 0x501);
    PrefService::setString("ISOTP_TAG", "0x7E0/0x7E8/0x7E1/0xZZ");
    EXPECT_EQ(loader().getdiagnoseid(), 0x501);
}

TEST_F(CardLayoutTest, IconsGaugesAndPlotsKeepTheirOrder) {
    set("ICON_ELEMENTS", 0, "0/1");
    set("ICON_ELEMENTS", 5, "2/0");
    set("ICON_ELEMENTS", 7, "x/0"); // message index not a number: unassigned
    set("ICON_ELEMENTS", 8, "/3");
    // Icons close up: slots 0 and 5 become entries 0 and 1. The extra parentheses keep the macro
    // from splitting the list at its commas.
    EXPECT_EQ(loader().getlistOfIconsMessage(), (QList<SlotAssignment>{{0, 1}, {2, 0}}));

    set("GAUGE_ELEMENTS", 0, "0/0");
    set("GAUGE_ELEMENTS", 2, "1/0");
    // Gauges keep their slot numbers, so the unset slot 1 stays as an empty entry between two
    // assigned ones.
    const auto gauges = loader().getlistOfGaugeMessage();
    EXPECT_EQ(gauges[0], (SlotAssignment{0, 0}));
    EXPECT_FALSE(gauges[1]);
    EXPECT_EQ(gauges[2], (SlotAssignment{1, 0}));

    set("SET_PLOT_ELEMENTS", 0, "0/0");
    set("SET_PLOT_ELEMENTS", 1, "1/");
    set("SET_PLOT_ELEMENTS", 2, "2/0;");
    // A plot without a field number is dropped, while a trailing semicolon does no harm.
    EXPECT_EQ(loader().getPlotNumber(), (QList<SlotAssignment>{{0, 0}, {2, 0}}));
}

TEST_F(CardLayoutTest, BottomBarSwitchesAreCheckedAgainstTheModel) {
    set("BottomNavigationBar", 3, "0/1;2");
    set("BottomNavigationBar", 1, "7/0");  // no message 7
    set("BottomNavigationBar", 2, "1/5");  // message 1 has two field lines
    set("BottomNavigationBar", 4, "-1/0"); // negative index
    // Each entry carries its slot number, as the list closes up. Of the fields "1;2" only the
    // first is taken.
    EXPECT_EQ(loader().getlistOfBottomNavigation(), (QList<BottomBarSlot>{{3, {0, 1}}}));
}

TEST_F(CardLayoutTest, StatisticTilesTakeTitlesAndValueTables) {
    set("SET_GRID_STAT_ELEMENTS", 0, "1/0");
    // This slot is stored as a string list instead of a string and must still be read.
    PrefService::setStringList("CAN Variantchannel0SET_GRID_STAT_ELEMENTS1", {"0/1"});
    set("SET_GRID_STAT_ELEMENTS", 2, "9/0");
    const CardLayout layout = loader().load([] {
        return SignalValueTables::fromJson(
            nlohmann::ordered_json::parse(R"({"Open": {"0": "Closed", "1": "Open"}})"));
    });
    EXPECT_EQ(layout.statisticSlots[0], (SlotAssignment{1, 0}));
    EXPECT_EQ(layout.statisticTitles[0], "Open");
    EXPECT_EQ(layout.statisticTables[0].value("1"), "Open");
    EXPECT_EQ(layout.statisticSlots[1], (SlotAssignment{0, 1}));
    EXPECT_EQ(layout.statisticTitles[1], "Gear");
    // Gear has no entry in the tables, so it gets the placeholder texts for 0 and 1.
    EXPECT_EQ(layout.statisticTables[1], (QHash<QString, QString>{{"0", "digit"}, {"1", "digit"}}));
    EXPECT_FALSE(layout.statisticSlots[2]);
    EXPECT_EQ(layout.statisticTitles[2], "long Click to assign Signal :");
}

TEST_F(CardLayoutTest, StatisticTileTakesTheMessagesOwnTableBeforeTheNamedOne) {
    CardMessage door = testMessage("Door", 0x200, 2, {{"Open", 1}, {"Reserved_bits_0", 31}});
    // A repeated value means its last text, as in the database's value table.
    door.fields[0].valueTable = {{"0", "Shut"}, {"1", "Ajar"}, {"1", "Wide open"}};
    // The right side is built completely before the assignment, so message 0 can be taken from the
    // model being replaced.
    model = CardModel({model.message(0), door}, false);
    set("SET_GRID_STAT_ELEMENTS", 0, "1/0");
    const CardLayout layout = loader().load([] {
        return SignalValueTables::fromJson(
            nlohmann::ordered_json::parse(R"({"Open": {"0": "Closed", "1": "Open"}})"));
    });
    EXPECT_EQ(layout.statisticTables[0],
              (QHash<QString, QString>{{"0", "Shut"}, {"1", "Wide open"}}));
}

TEST_F(CardLayoutTest, NoValueTablesGivePlaceholders) {
    // An empty table source is allowed and yields 30 generated tables, each found by its signal
    // name.
    const SignalValueTables tables = loader().getSignalComments({});
    EXPECT_EQ(tables.size(), 30);
    EXPECT_EQ(tables.table("signal7", false), (ValueTable{{"7", "no signal"}}));
}

TEST_F(CardLayoutTest, KeysUseVariantAndChannel) {
    EXPECT_EQ(loader("LIN Variant", "channel0").layoutKey("ICON_ELEMENTS", 3),
              "LIN Variantchannel0ICON_ELEMENTS3");
}

// The readers' filler lines, "Reserved_bits_<n>" (DBC) and "reserved_bits<n>" (LDF), are offered
// by no chooser: a slot kept on one from the layout of another database names nothing, and a
// plot goes on with the signals it also lists.
TEST_F(CardLayoutTest, SlotsNamingAFillerLineAreUnassigned) {
    // Positions follow the list, not the identifiers: Seat is message 1 although its identifier is
    // the lower one.
    model = CardModel({testMessage("Door", 0x200, 2, {{"Open", 1}, {"Reserved_bits_0", 31}}),
                       testMessage("Seat", 0x10, 4,
                                   {{"reserved_bits0", 4}, {"Heat", 4}, {"reserved_bits1", 24}})},
                      false);
    set("ICON_ELEMENTS", 0, "0/1");
    set("ICON_ELEMENTS", 1, "1/");
    set("ICON_ELEMENTS", 2, "1/1");
    set("GAUGE_ELEMENTS", 0, "1/2");
    set("SET_PLOT_ELEMENTS", 0, "0/1");
    set("SET_PLOT_ELEMENTS", 1, "1/0;1;2");
    set("BottomNavigationBar", 1, "1/");
    set("BottomNavigationBar", 2, "0/0");
    set("SET_GRID_STAT_ELEMENTS", 0, "0/1");
    const CardLayout layout = loader().load({});

    EXPECT_EQ(layout.icons, (QList<SlotAssignment>{{1, 1}}));
    EXPECT_FALSE(layout.gauges[0]);
    EXPECT_EQ(layout.plots, (QList<SlotAssignment>{{1, 1}}));
    EXPECT_EQ(layout.bottomBar, (QList<BottomBarSlot>{{2, {0, 0}}}));
    EXPECT_FALSE(layout.statisticSlots[0]);
    EXPECT_EQ(layout.statisticTitles[0], "long Click to assign Signal :");
    EXPECT_EQ(layout.statisticTables[0], (QHash<QString, QString>{{"0", "digit"}, {"1", "digit"}}));
    const CardMessage& seat = model.message(1);
    EXPECT_EQ(seat.fieldOfStoredLine(0), nullptr);
    EXPECT_EQ(seat.slotLineName(0), std::nullopt);
    // The trim drops the blanks that stand before the colon in a field line.
    EXPECT_EQ(seat.slotLineName(1).value_or(QString()).trimmed(), "Heat");
}
