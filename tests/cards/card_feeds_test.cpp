// Card rows, cycle texts, chart samples, icons, gauges, statistics and bottom-bar switches of
// the frames fed through the box stream.
#include "state_fixture.h"

using namespace velmar;
using namespace velmar::test;

namespace {

// The tests store their layout before greetedState() builds the state. A later change of a gauge
// slot is followed by reloadGaugeSlot().
class CardFeeds : public StateFixture {
protected:
    // The value is the card index and the signal index within it: layout("GAUGE_ELEMENTS", 0,
    // "1/1") stores "1/1" under "CAN Variantchannel0GAUGE_ELEMENTS0", which puts signal 1 of card
    // 1 into gauge slot 0.
    void layout(const char* element, int slot, const QString& value) {
        PrefService::setString(QStringLiteral("CAN Variantchannel0") + QLatin1String(element) +
                                   QString::number(slot),
                               value);
    }
};

// These are card positions, used as indexes into the lists of the state, not CAN identifiers:
// 0x050 belongs to ENGINE, 0x0A0 to DOOR, 0x100 to MOTOR and 0x1A0 to LIGHT.
constexpr int ENGINE = 1;
constexpr int DOOR = 2;
constexpr int MOTOR = 3;
constexpr int LIGHT = 5;

} // namespace

TEST_F(CardFeeds, RowsShowDecodedValuesInTheNotation) {
    PrefService::setBool("integer/HEX", false);
    auto state = greetedState();
    EXPECT_EQ(state->cardRows()[ENGINE][0], "Speed  :   0");
    // Speed 100 × 0.5 − 40, Gear 3, Level 25 × 0.1 with range [0|0].
    port.receive(canFrame(0x050, 1, bytes({100, 0, 0x93, 0x01, 0, 0, 0, 0})));
    // Bytes 2 and 3 form 0x0193 in little-endian order: the low four bits are Gear 3, and the bits
    // above them are 0x19 = 25, which gives Level 2.5.
    EXPECT_EQ(state->cardRows()[ENGINE],
              (QStringList{"Speed  :    10", "Gear  :    3", "Level  :    2.5"}));
    // A big-endian signed temperature of raw −1.
    port.receive(canFrame(0x100, 1, bytes({0xFF, 0xF0, 5, 0, 0, 0, 0, 0})));
    // FF F0 begins with twelve set bits, which are -1 as a signed number; taking all sixteen would
    // give -16.
    EXPECT_EQ(state->cardRows()[MOTOR][0], "Temperature  :    -1");
    EXPECT_EQ(state->cardRows()[MOTOR][2], "Lamp  :    5");

    // The settings change while the state exists, so the next frame has to pick up the new
    // notation. The value 15 is shown as 0F, with two digits, in hexadecimal and as 1111 in
    // binary.
    PrefService::setBool("integer/HEX", true);
    PrefService::setString("NUMBER_TYPE", "Hex");
    port.receive(canFrame(0x100, 2, bytes({0x00, 0x10, 15, 0, 0, 0, 0, 0})));
    EXPECT_EQ(state->cardRows()[MOTOR][2], "Lamp  :    0F");
    PrefService::remove("NUMBER_TYPE"); // binary
    port.receive(canFrame(0x100, 3, bytes({0x00, 0x10, 15, 0, 0, 0, 0, 0})));
    EXPECT_EQ(state->cardRows()[MOTOR][2], "Lamp  :    1111");
    PrefService::setBool("RAW_SIGNAL", true);
    PrefService::setBool("integer/HEX", false);
    port.receive(canFrame(0x050, 2, bytes({100, 0, 0x93, 0x01, 0, 0, 0, 0})));
    // In raw mode factor and offset are left out, so the bytes that gave 10 before now give 100.
    EXPECT_EQ(state->cardRows()[ENGINE][0], "Speed  :    100");
    EXPECT_EQ(state->frameCounter()[ENGINE], 2);
}

// Constant data still changes a card's counter and cycle time: every frame of a card near the
// focus asks for a redraw, frames of cards far from it do not.
TEST_F(CardFeeds, EveryFrameOfACardNearTheFocusAsksForARedraw) {
    auto state = greetedState();
    int redraws = 0;
    // The signal is connected after greetedState(), so redraws requested while the state is set up
    // are not counted.
    QObject::connect(state.get(), &MessagesPageCardState::rebuildRequested, [&] { ++redraws; });
    for (int i = 1; i <= 3; ++i)
        port.receive(canFrame(0x050, 1000 * i, bytes({7, 7, 7, 7, 7, 7, 7, 7})));
    EXPECT_EQ(redraws, 3);
    EXPECT_EQ(state->frameCounter()[ENGINE], 3);
    // Time stamps are in microseconds: frames 1000 apart give 1 ms.
    EXPECT_EQ(state->cycleTexts()[ENGINE], "Cycle: 1 ms ");
    port.receive(canFrame(0x1A0, 1000, bytes({1}))); // LIGHT is four cards away
    EXPECT_EQ(redraws, 3);
}

TEST_F(CardFeeds, NoAnswerFrameChangesNoCard) {
    // The same card is assigned to a bottom-bar slot, an icon, a gauge and a statistic, so an
    // effect on any of them would show below.
    PrefService::setBool("integer/HEX", false);
    layout("BottomNavigationBar", 1, "5/1");
    layout("ICON_ELEMENTS", 0, "5/0");
    layout("GAUGE_ELEMENTS", 0, "5/0");
    layout("SET_GRID_STAT_ELEMENTS", 0, "5/0");
    auto state = greetedState();
    port.receive(canFrame(0x1A0, 1, QByteArray("NOANSWER")));
    EXPECT_EQ(state->frameCounter()[LIGHT], 0);
    EXPECT_EQ(state->pagTextcolorint()[LIGHT], MessagesPageCardState::NeverReceived);
    EXPECT_EQ(state->cardRows()[LIGHT][0], "Switch  :   0");
    EXPECT_TRUE(samples.isEmpty());
    EXPECT_TRUE(state->statisticHistograms()[0].isEmpty());
    EXPECT_EQ(eventsOfKind(GridStatus).size(), 0);
    // The bottom bar is the exception: it still receives the eight bytes of the text as its data.
    EXPECT_EQ(eventsOfKind(BottomBarValue),
              QList<CardEvent>{withBytes({BottomBarValue, LIGHT}, "NOANSWER")});
}

TEST_F(CardFeeds, CycleTextsOfBothSets) {
    PrefService::setString("PREF_CAN_NUMBER", "8");
    auto state = greetedState();
    port.receive(canFrame(0x050, 1000000, bytes({1})));
    // The first frame has no predecessor to measure from, so the text shows 0 ms.
    EXPECT_EQ(state->cycleTexts()[ENGINE], "Cycle: 0 ms ");
    port.receive(canFrame(0x050, 1020000, bytes({1})));
    EXPECT_EQ(state->cycleTexts()[ENGINE], "Cycle: 20 ms ");
    // A frame timed in the second set (flag bits 0x70) does not touch the first set's text.
    port.receive(boxRecord(0x050, 1050999, bytes({1}), 0x91));
    // Counted into the first set, this frame would have come 30999 microseconds after the last one
    // and changed the text.
    EXPECT_EQ(state->cycleTexts()[ENGINE], "Cycle: 20 ms ");
}

// The cycle lists follow the loaded model: the box's stored message count is unset before its
// first configuration and stale after another database was chosen.
TEST_F(CardFeeds, CycleTextsWithoutACardCountFollowTheModel) {
    auto state = greetedState();
    port.receive(canFrame(0x050, 1000000, bytes({1})));
    port.receive(canFrame(0x050, 1020000, bytes({1})));
    EXPECT_EQ(state->cycleTexts()[ENGINE], "Cycle: 20 ms ");
}

TEST_F(CardFeeds, StaleCardCountDoesNotShortenTheCycleLists) {
    PrefService::setString("PREF_CAN_NUMBER", "2"); // fewer entries than messages
    auto state = greetedState();
    port.receive(canFrame(0x7FF, 1000, bytes({1})));
    port.receive(canFrame(0x7FF, 3000, bytes({1})));
    // Card 7 lies beyond the stored count of 2, so lists sized by that count would have no entry
    // for it.
    EXPECT_EQ(state->frameCounter()[7], 2);
    EXPECT_EQ(state->cycleTexts().size(), messages.size());
    EXPECT_EQ(state->cycleTexts()[7], "Cycle: 2 ms ");
}

TEST_F(CardFeeds, PlotSamplesByPositionAmongAssignedSlots) {
    layout("SET_PLOT_ELEMENTS", 0, "1/2");
    layout("SET_PLOT_ELEMENTS", 3, "1/2");
    layout("SET_PLOT_ELEMENTS", 4, "3/0");
    auto state = greetedState();
    port.receive(canFrame(0x050, 1, bytes({0, 0, 0x90, 0x01, 0, 0, 0, 0}))); // Level 2.5
    port.receive(canFrame(0x050, 2, bytes({0, 0, 0x90, 0x01, 0, 0, 0, 0})));
    // The sample index is the position among the assigned slots, not the slot number: slot 3
    // becomes 1 because slots 1 and 2 are empty. The second frame repeats the value and still
    // gives samples, unlike a gauge.
    const ChartSample level0{ChartSample::Plot, 0, 2.5};
    const ChartSample level1{ChartSample::Plot, 1, 2.5};
    EXPECT_EQ(samples, (QList<ChartSample>{level0, level1, level0, level1}));
}

TEST_F(CardFeeds, GaugeSamplesOnlyOnChange) {
    layout("GAUGE_ELEMENTS", 0, "1/1");
    layout("GAUGE_ELEMENTS", 2, "3/0");
    auto state = greetedState();
    port.receive(canFrame(0x050, 1, bytes({0, 0, 0x03, 0})));
    port.receive(canFrame(0x050, 2, bytes({0, 0, 0x03, 0})));
    port.receive(canFrame(0x100, 3, bytes({0xFF, 0xF0, 0, 0})));
    port.receive(canFrame(0x050, 4, bytes({0, 0, 0x04, 0})));
    // Gauges are numbered by their slot, so slot 2 stays 2 although slot 1 is empty. The second
    // frame repeats Gear 3 and adds no sample.
    EXPECT_EQ(samples, (QList<ChartSample>{{ChartSample::Gauge, 0, 3},
                                           {ChartSample::Gauge, 2, -1},
                                           {ChartSample::Gauge, 0, 4}}));
}

TEST_F(CardFeeds, AGaugeAssignedAnewTakesItsSamplesFromTheChosenSignalAtOnce) {
    layout("GAUGE_ELEMENTS", 0, "1/1"); // Gear
    auto state = greetedState();
    port.receive(canFrame(0x050, 1, bytes({100, 0, 0x03, 0})));
    layout("GAUGE_ELEMENTS", 0, "1/0"); // Speed, raw
    state->reloadGaugeSlot(0);
    // The bytes are the same as before, so the new sample comes from the changed assignment alone.
    // Speed arrives as the raw 100, not as the scaled 10.
    port.receive(canFrame(0x050, 2, bytes({100, 0, 0x03, 0})));
    EXPECT_EQ(samples, (QList<ChartSample>{{ChartSample::Gauge, 0, 3},
                                           {ChartSample::Gauge, 0, 100}}));
}

TEST_F(CardFeeds, StatisticHistograms) {
    layout("SET_GRID_STAT_ELEMENTS", 0, "5/0");
    layout("SET_GRID_STAT_ELEMENTS", 1, "5/1");
    layout("SET_GRID_STAT_ELEMENTS", 2, "7/0");
    // The tables have to be set before greetedState(), which creates the state that uses them.
    valueTables = [] {
        return SignalValueTables::fromJson(nlohmann::ordered_json::parse(
            R"({"Switch": {"0": "Off", "1": "On"}, "Value": {"1": "One"}})"));
    };
    auto state = greetedState();
    EXPECT_EQ(state->layout().statisticTitles[0], "Switch");
    for (int value : {1, 1, 0})
        port.receive(canFrame(0x1A0, 1, bytes({value, value == 0 ? 5 : 0})));
    for (int value : {0, 3})
        port.receive(canFrame(0x7FF, 1, bytes({value})));
    // A value with a table entry is labelled with its text, as in "1 On"; one without is labelled
    // "digit". The three frames carry 1, 1, 0 in the first byte and 0, 0, 5 in the second.
    EXPECT_EQ(state->statisticHistograms()[0], (QMap<QString, int>{{"1 On", 2}, {"0 Off", 1}}));
    EXPECT_EQ(state->statisticHistograms()[1],
              (QMap<QString, int>{{"0 digit", 2}, {"5 digit", 1}}));
    EXPECT_EQ(state->statisticHistograms()[2], (QMap<QString, int>{{"3 digit", 1}}));
    state->clearStatisticHistogram(0);
    EXPECT_TRUE(state->statisticHistograms()[0].isEmpty());
}

TEST_F(CardFeeds, IconsPostOneEventPerSlotInOrder) {
    layout("ICON_ELEMENTS", 0, "5/1");
    layout("ICON_ELEMENTS", 4, "5/0");
    auto state = greetedState();
    port.receive(canFrame(0x1A0, 77, bytes({1, 2, 3})));
    const QByteArray padded = bytes({1, 2, 3, 0, 0, 0, 0, 0});
    // An event holds the kind, the card, the signal and the time stamp, followed by the data, here
    // three bytes padded to eight. Slot 0 comes before slot 4 although its signal index is higher.
    EXPECT_EQ(eventsOfKind(GridStatus),
              (QList<CardEvent>{withBytes({GridStatus, LIGHT, 1, 77}, padded),
                                withBytes({GridStatus, LIGHT, 0, 77}, padded)}));
}

TEST_F(CardFeeds, EventOrderOfOneFrame) {
    layout("ICON_ELEMENTS", 0, "6/0");
    layout("BottomNavigationBar", 2, "6/0");
    auto state = greetedState();
    port.receive(canFrame(0x501, 1, bytes({1})));
    QList<qint64> kinds;
    for (const CardEvent& event : events)
        kinds.append(event[0]);
    EXPECT_EQ(kinds, (QList<qint64>{TraceData, DiagnosticData, GridStatus, BottomBarValue}));
}

TEST_F(CardFeeds, SwitchResendSetsTheFieldAndSendsTheDatabaseLength) {
    layout("BottomNavigationBar", 1, "5/1");
    layout("BottomNavigationBar", 3, "2/1");
    auto state = greetedState();
    // The entries are a kind, a bottom-bar slot and a state, where kind 0 is a switch and state 0
    // sets the field. Nothing is sent yet: the command is built from the card's next frame, so
    // that the other bytes keep their received values.
    state->onSwitchState({0, 1, 0});
    state->onSwitchState({1, 3, 0}); // not a switch entry
    port.receive(canFrame(0x1A0, 1, bytes({1, 0, 0, 0, 0, 0, 0, 0})));
    // The adjacent literals form one command: channel, length in four digits, identifier in eight
    // and the data in hexadecimal. Signal 1 fills the second byte, so 00 becomes FF.
    EXPECT_EQ(port.commands, QStringList{"SEND_MESSAGEchannel0"
                                         "0008"
                                         "000001A0"
                                         "01FF000000000000"});
    EXPECT_EQ(eventsOfKind(BottomBarValue).size(), 1);
    // Sent once: the next frame is not sent back.
    port.receive(canFrame(0x1A0, 2, bytes({1, 0, 0, 0, 0, 0, 0, 0})));
    EXPECT_EQ(port.commands.size(), 1);

    // A message of 6 bytes: its padded data has 8, the command carries 6. State 1 clears.
    port.commands.clear();
    state->onSwitchState({0, 3, 1});
    port.receive(canFrame(0x0A0, 3, bytes({1, 0xFF, 3})));
    // Six bytes give twelve digits. The received FF is cleared to 00, while 01 and 03 around it
    // are kept.
    EXPECT_EQ(port.commands, QStringList{"SEND_MESSAGEchannel0"
                                         "0006"
                                         "000000A0"
                                         "010003000000"});
}

TEST_F(CardFeeds, SwitchWaitsForARealFrame) {
    layout("BottomNavigationBar", 1, "5/1");
    auto state = greetedState();
    state->onSwitchState({0, 1, 0});
    port.receive(canFrame(0x1A0, 1, QByteArray("NOANSWER")));
    EXPECT_TRUE(port.commands.isEmpty());
    // The placeholder frame must not use up the request, which is still pending when real data
    // arrives.
    port.receive(canFrame(0x1A0, 1, bytes({0, 0, 0, 0, 0, 0, 0, 0})));
    EXPECT_EQ(port.commands.size(), 1);
}

TEST_F(CardFeeds, StatusColoursAgeWithTheTick) {
    auto state = greetedState();
    port.receive(canFrame(0x050, 1, bytes({1})));
    EXPECT_EQ(state->pagTextcolorint()[ENGINE], MessagesPageCardState::Receiving);
    for (int i = 0; i < 5; ++i)
        state->onSecondTick();
    EXPECT_EQ(state->pagTextcolorint()[ENGINE], MessagesPageCardState::Receiving);
    for (int i = 0; i < 5; ++i)
        state->onSecondTick();
    // The colour is unchanged after five ticks and stale after ten, so the limit lies between the
    // two; a card without frames does not age at all.
    EXPECT_EQ(state->pagTextcolorint()[ENGINE], MessagesPageCardState::Stale);
    EXPECT_EQ(state->pagTextcolorint()[0], MessagesPageCardState::NeverReceived);
    port.receive(canFrame(0x050, 2, bytes({1})));
    EXPECT_EQ(state->pagTextcolorint()[ENGINE], MessagesPageCardState::Receiving);
}

TEST_F(CardFeeds, TitlesAndIdentifierKeys) {
    auto state = greetedState();
    EXPECT_EQ(state->cardTitles()[ENGINE], "Engine :   Engine:  0x50");
    EXPECT_EQ(state->cardTitles()[DOOR], "sender  :  :   Door:  0xA0");
    EXPECT_EQ(state->idTexts()[ENGINE], "ID :  0x50");
    EXPECT_EQ(state->dlcTexts()[DOOR], "DL :6");
    EXPECT_EQ(state->messageName(), state->cardTitles()[0]);
    QList<int> focus;
    QObject::connect(state.get(), &MessagesPageCardState::focusRequested,
                     [&](int index) { focus.append(index); });
    // The key is the identifier in hexadecimal without the 0x prefix. An unknown key such as FFFF
    // requests no focus and leaves the current card as it is.
    state->onIdOut("1A0");
    state->onIdOut("FFFF");
    EXPECT_EQ(focus, QList<int>{LIGHT});
    EXPECT_EQ(state->currentCardIndex(), LIGHT);
}
