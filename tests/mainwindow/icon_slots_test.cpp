/*
 * Feeds hand-made GridStatus events to the icon slots and checks what each frame leaves behind:
 * value, text, LED state, change counter and history, and the command that a pending toggle sends
 * to the port. The dispatcher tests choose the channel, variant and port first, then call
 * dispatcher(), then assign slots, then feed frames. Results are read from the dispatcher's
 * IconSlots and from the fixture's port, rebuilds and boxSilent. The last two tests need no
 * dispatcher and call invertFieldBits and IconSlots::update directly.
 */
#include "dispatcher_fixture.h"

#include "cards/cards_keys.h"

using namespace velmar;
using namespace velmar::test;

namespace {

constexpr int LAMP = 2; // message 0x1A0: Low 0..5, Mode 6..9, Speed 10..17, Temp, Clamped
// Indexes into the message's signal list, as assign() takes them. Temp lies in bits 18..25 and
// Clamped in bits 26..33.
enum Field { Low = 0, Mode = 1, Speed = 2, Temp = 3, Clamped = 4 };

// Four header entries come before the data bytes, so event[1] is the message index and the first
// data byte is event[4]. The time stamp counts microseconds.
CardEvent gridStatus(int message, qint64 timeStamp, const QList<qint64>& data) {
    CardEvent event{GridStatus, message, 0, timeStamp};
    event += data;
    return event;
}

} // namespace

class IconSlotsTest : public DispatcherTest {
protected:
    IconSlots& icons() { return dispatcherUnderTest().iconSlots(); }
    // Writes the assignment straight into the slot, bypassing the stored settings. Each test calls
    // it after dispatcher(), whose slots it fills.
    void assign(int slot, int message, int signal) {
        icons().iconAssignments[slot] = SlotAssignment{message, signal};
    }
};

TEST_F(IconSlotsTest, ValueFromBitsAndToggledFrame) {
    dispatcher();
    assign(3, LAMP, Mode);
    icons().iconValueTables[3].insert("15", "all on");
    icons().iconToggleRequests[3] = true;
    // 0xC0 sets bits 6 and 7 and 0x03 sets bits 8 and 9, so Mode reads 15.
    feed({gridStatus(LAMP, 10, {0xC0, 0x03, 0, 0, 0, 0, 0, 0})});
    EXPECT_EQ(icons().iconValues[3], 15);
    EXPECT_EQ(icons().iconValueTexts[3], "all on");
    EXPECT_FALSE(icons().iconToggleRequests[3]);
    ASSERT_EQ(port.sent.size(), 1);
    // The command is the channel, the length 0008, the identifier 000001A0 and the data. Inverting
    // Mode's four set bits leaves eight zero bytes.
    EXPECT_EQ(port.sent[0], "SEND_MESSAGEchannel00008000001A00000000000000000");

    // Without a toggle request nothing is sent; a value without a table entry.
    feed({gridStatus(LAMP, 20, {0x40, 0, 0, 0, 0, 0, 0, 0})});
    EXPECT_EQ(port.sent.size(), 1);
    EXPECT_EQ(icons().iconValues[3], 1);
    EXPECT_EQ(icons().iconValueTexts[3], "signal value");
}

TEST_F(IconSlotsTest, ToggleSendsTheDatabaseLengthOnly) {
    PrefService::setString(CAN_CHANNEL, "channel1");
    dispatcher();
    assign(0, 3, 0); // 0x300, two bytes, padded to four in the event
    icons().iconToggleRequests[0] = true;
    feed({gridStatus(3, 10, {0x0F, 0xF0, 0, 0})});
    ASSERT_EQ(port.sent.size(), 1);
    // The signal covers all 16 bits, so 0FF0 becomes F00F; the two padding bytes are not sent.
    EXPECT_EQ(port.sent[0], "SEND_MESSAGEchannel1000200000300F00F");

    PrefService::setString(CAN_LIN, LIN_VARIANT);
    // The slot is assigned and its toggle requested again after this call, while port.sent keeps
    // the first command; the LIN command is therefore at index 1. It carries no channel name.
    dispatcher();
    assign(0, 3, 0);
    icons().iconToggleRequests[0] = true;
    feed({gridStatus(3, 10, {0x0F, 0xF0, 0, 0})});
    ASSERT_EQ(port.sent.size(), 2);
    EXPECT_EQ(port.sent[1], "SEND_LIN_MESSAGE000200000300F00F");
}

TEST_F(IconSlotsTest, NoPortNothingSentButRequestConsumed) {
    withPort = false;
    dispatcher();
    assign(0, LAMP, Mode);
    icons().iconToggleRequests[0] = true;
    feed({gridStatus(LAMP, 10, {0xC0, 0x03, 0, 0, 0, 0, 0, 0})});
    EXPECT_FALSE(icons().iconToggleRequests[0]);
    EXPECT_TRUE(port.sent.isEmpty());
}

TEST_F(IconSlotsTest, OnlySlotsOfTheMessageInSlotOrder) {
    dispatcher();
    assign(0, LAMP, Speed);
    assign(5, LAMP, Low);
    assign(7, 0, 0);
    feed({gridStatus(0, 5, {9, 0, 0, 0, 0, 0, 0, 0})});
    EXPECT_EQ(icons().iconValues[7], 9);
    // Low takes 5 from the first byte. 0x0C sets bits 10 and 11, the lowest two of Speed, which
    // gives 3.
    feed({gridStatus(LAMP, 10, {0x05, 0x0C, 0, 0, 0, 0, 0, 0})});
    EXPECT_EQ(icons().iconValues[0], 3);
    EXPECT_EQ(icons().iconValues[5], 5);
    EXPECT_EQ(icons().iconValues[7], 9) << "a slot of another message keeps its state";
    // An index beyond the database never lands on a message by wrapping around.
    CardEvent beyond = gridStatus(LAMP, 20, {0x3F, 0, 0, 0, 0, 0, 0, 0});
    // Cut to 32 bits, this index would be 2, which is LAMP, and slot 5 would read 0x3F = 63
    // instead of keeping 5.
    beyond[1] = (qint64(1) << 32) + LAMP;
    feed({beyond});
    EXPECT_EQ(icons().iconValues[5], 5);
    for (int slot : {1, 2, 3, 4, 6})
        EXPECT_EQ(icons().iconLastValues[slot], IconSlots::NONE) << slot;
}

TEST_F(IconSlotsTest, ChangesCountersAndHistory) {
    dispatcher();
    assign(0, LAMP, Low);
    feed({gridStatus(LAMP, 1'000'000, {1, 0, 0, 0, 0, 0, 0, 0})});
    // The first value has no predecessor, so it counts as a change but writes no history line.
    EXPECT_TRUE(icons().iconHistories[0].isEmpty());
    EXPECT_EQ(icons().iconChangeCounters[0], 1);
    EXPECT_EQ(rebuilds, 1);
    feed({gridStatus(LAMP, 1'250'000, {2, 0, 0, 0, 0, 0, 0, 0})});
    EXPECT_EQ(icons().iconHistories[0], QStringList{"\n from 1 to  2 in 00:00:00.250"});
    EXPECT_EQ(icons().iconChangeCounters[0], 2);
    feed({gridStatus(LAMP, 1'300'000, {2, 0, 0, 0, 0, 0, 0, 0})});
    EXPECT_EQ(rebuilds, 2) << "an unchanged value asks for no rebuild";
    feed({gridStatus(LAMP, 1'400'000, {0, 0, 0, 0, 0, 0, 0, 0})});
    EXPECT_EQ(icons().iconChangeCounters[0], 2) << "a change to 0 is not counted";
    // The 150 ms run from the last change at 1'250'000, not from the repeated value at 1'300'000.
    // The newest entry stands first.
    EXPECT_EQ(icons().iconHistories[0].first(), "\n from 2 to  0 in 00:00:00.150");

    for (int i = 1; i <= 12; ++i)
        feed({gridStatus(LAMP, 2'000'000 + i * 1000, {i % 2 + 1, 0, 0, 0, 0, 0, 0, 0})});
    // Every frame of the loop changes the value, alternating 2 and 1, so the list would outgrow
    // its limit if old entries were not dropped.
    EXPECT_EQ(icons().iconHistories[0].size(), IconSlots::HISTORY_LENGTH);
    EXPECT_EQ(icons().iconHistories[0].first(), "\n from 2 to  1 in 00:00:00.001");
}

TEST_F(IconSlotsTest, LedsScalingAndRawSignals) {
    dispatcher();
    assign(0, LAMP, Low);
    assign(1, LAMP, Temp);
    assign(2, LAMP, Clamped);
    // Low 9, Temp raw 0 -> -10, Clamped raw 200 -> 100.
    feed({gridStatus(LAMP, 10, {9, 0, 0, 0x20, 0x03, 0, 0, 0})});
    EXPECT_EQ(icons().iconValues[0], 9);
    // Values 0 to 7 are their own LED state, as the loop below checks; 9 gives 1 and the negative
    // -10 gives 3.
    EXPECT_EQ(icons().iconLedStates[0], 1);
    EXPECT_EQ(icons().iconValues[1], -10);
    EXPECT_EQ(icons().iconLedStates[1], 3);
    EXPECT_TRUE(icons().iconHistories[1].isEmpty());
    EXPECT_EQ(icons().iconLastChangeTimes[1], IconSlots::NONE) << "a negative value keeps no time";
    EXPECT_EQ(icons().iconValues[2], 100);
    for (int value = 0; value < 8; ++value) {
        feed({gridStatus(LAMP, 20 + value, {value, 0, 0, 0, 0, 0, 0, 0})});
        EXPECT_EQ(icons().iconLedStates[0], value);
    }
    // Temp raw 25 (bits 18..25): (25 x 0.5) - 10 = 2.5, truncated to 2.
    feed({gridStatus(LAMP, 40, {0, 0, 25 << 2, 0, 0, 0, 0, 0})});
    EXPECT_EQ(icons().iconValues[1], 2);
    // Set after dispatcher() and still effective for the next frame. Raw values skip both the
    // scaling and the limit: 25 instead of 2, and 200 instead of 100.
    PrefService::setBool(cards_keys::RAW_SIGNAL, true);
    feed({gridStatus(LAMP, 50, {0, 0, 25 << 2, 0x20, 0x03, 0, 0, 0})});
    EXPECT_EQ(icons().iconValues[1], 25);
    EXPECT_EQ(icons().iconValues[2], 200);
}

TEST_F(IconSlotsTest, BoxSilentClearedByAnyGridStatus) {
    dispatcher();
    boxSilent = true;
    dispatcherUnderTest().boxStatus().bottomSwitchStates[0] = 1;
    // The first frame after the silence resets the switch state and asks for one rebuild; the
    // second finds nothing to clear and asks for none.
    feed({gridStatus(0, 10, {1, 0, 0, 0, 0, 0, 0, 0})}); // no slot assigned
    EXPECT_FALSE(boxSilent);
    EXPECT_EQ(dispatcherUnderTest().boxStatus().bottomSwitchStates[0], 0);
    EXPECT_EQ(rebuilds, 1);
    feed({gridStatus(0, 20, {1, 0, 0, 0, 0, 0, 0, 0})});
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(IconSlotsTest, SignalIndexOutsideTheMessageGivesZero) {
    dispatcher();
    // The message has five signals, so 42 names no bits to read or invert, yet the requested
    // toggle still sends the frame.
    assign(0, LAMP, 42);
    icons().iconToggleRequests[0] = true;
    feed({gridStatus(LAMP, 10, {0xFF, 0xFF, 0, 0, 0, 0, 0, 0})});
    EXPECT_EQ(icons().iconValues[0], 0);
    ASSERT_EQ(port.sent.size(), 1);
    EXPECT_TRUE(port.sent[0].endsWith("FFFF000000000000")) << "the frame goes out unchanged";
}

TEST(InvertFieldBits, BigEndianSignalAcrossBytes) {
    CardField field;
    field.width = 12;
    field.position = SignalPosition{3, 12, true, false}; // bits 3..0, then 15..8
    QByteArray data(2, '\0');
    invertFieldBits(data, field);
    // Four bits in the first byte and eight in the second make up the width of 12. Counting
    // upwards from bit 3 instead would give f87f.
    EXPECT_EQ(data.toHex(), "0fff");
}

TEST(IconSlotsMultiplexed, ASignalTheFrameDoesNotCarryKeepsItsSlot) {
    CardMessage message = makeCardMessage("TX CAN Message  Mux:  0x200", 0x200, 8, "200",
                                          {"Selector  :   8", "TempA  :   16"},
                                          {"Selector  :   0", "TempA  :   0"}, {8, 16});
    message.fields[0].position = SignalPosition{0, 8};
    message.fields[1].position = SignalPosition{8, 16, false, true};
    // TempA is present only in frames whose first byte, the selector, equals 1.
    message.fields[1].selection = SignalSelection{SignalPosition{0, 8}, 1};
    message.fields[1].scaling = SignalScaling{0.1, -20.0, std::nullopt, std::nullopt};
    const CardModel model({message}, false);
    IconSlots icons;
    icons.iconAssignments[0] = SlotAssignment{0, 1};
    int sent = 0;
    const auto send = [&](int, const QByteArray&) { ++sent; };
    // Selector 1 carries TempA: 0x04D2 = 1234, x 0.1 - 20 = 103.4, truncated 103.
    EXPECT_TRUE(icons.update(model, 0, 10, QByteArray::fromHex("01d2040000000000"), false, send));
    EXPECT_EQ(icons.iconValues[0], 103);
    // Selector 2 does not: the slot keeps 103 and its toggle waits.
    icons.iconToggleRequests[0] = true;
    // Decoding the zero bytes anyway would put 0 x 0.1 - 20 = -20 into the slot and use up the
    // toggle request.
    EXPECT_FALSE(icons.update(model, 0, 20, QByteArray::fromHex("0200000000000000"), false, send));
    EXPECT_EQ(icons.iconValues[0], 103);
    EXPECT_EQ(icons.iconChangeCounters[0], 1);
    EXPECT_TRUE(icons.iconToggleRequests[0]);
    EXPECT_EQ(sent, 0);
}
