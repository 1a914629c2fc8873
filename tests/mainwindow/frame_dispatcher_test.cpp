/*
 * Feeds hand-built card events into the frame dispatcher and checks what comes out: trace records,
 * relay text for the server and MQTT sinks, snack bars, bus load, notifications and the signals
 * that hand other kinds on. A test sets its preferences first, then calls dispatcher(), then
 * feed(), and reads the lists the fixture has collected. These lists keep growing until a test
 * clears them. Time comes from two sources: the stamps inside the frames give the time and delta
 * columns, while the fixture's clock drives the sending of relay batches.
 */
#include "dispatcher_fixture.h"

#include "cards/cards_keys.h"
#include "mainwindow/mainwindow_keys.h"

using namespace velmar;
using namespace velmar::test;
using namespace std::chrono_literals;
namespace rec = velmar::trace_record;

namespace {

const QList<qint64> EIGHT{1, 2, 3, 4, 5, 6, 7, 8};
// The dispatcher takes this payload as a receive error: the data columns stay empty and a snack
// bar appears, while the byte count is still 8.
const QList<qint64> NOANSWER{0x4E, 0x4F, 0x41, 0x4E, 0x53, 0x57, 0x45, 0x52};

} // namespace

TEST_F(DispatcherTest, LiveFramesWithDeltaPerIdentifier) {
    dispatcher();
    feed({liveFrame(0x1A0, 1'000'000, {0x41, 0x0A, 0xFF}, 0x83, 2),
          liveFrame(0x5, 1'100'000, EIGHT, 0x88, 0),
          liveFrame(0x1A0, 1'250'000, {0x41, 0x0A, 0xFF}, 0x83, 2)});
    ASSERT_EQ(records.size(), 3);
    const TraceRecord& first = records[0];
    ASSERT_EQ(first.size(), rec::SIZE);
    EXPECT_EQ(first[rec::Kind], "TRACEDATA");
    EXPECT_EQ(first[rec::TimeOfDay], "00:00:01.000");
    // A first frame has no predecessor, so its delta is its own time stamp.
    EXPECT_EQ(first[rec::DeltaTime], "00:00:01.000");
    EXPECT_EQ(first[rec::IdentifierKey], "0x1A0(RX0)");
    EXPECT_EQ(first[rec::DataHex], "41-0A-FF");
    EXPECT_EQ(first[rec::MessageIndex], "2");
    // Bytes are turned into characters as they are, so 0x0A puts a real line feed into the text.
    EXPECT_EQ(first[rec::DataAscii], QString("A-\n-") + QChar(0xFF));
    EXPECT_EQ(first[rec::ByteCount], "3");
    EXPECT_EQ(first[rec::RawTimeStamp], "1000000");
    EXPECT_EQ(first[rec::DataDecimal], "65-10-255");
    // Binary values carry no leading zeros: 10 is written as 1010.
    EXPECT_EQ(first[rec::DataBinary], "1000001-1010-11111111");
    for (int position = rec::LinBreak; position <= rec::LinChecksum; ++position)
        EXPECT_EQ(first[position], "") << position;
    EXPECT_EQ(records[2][rec::TimeOfDay], "00:00:01.250");
    // Measured against the previous 0x1A0 frame, 1.250 - 1.000 s, and not against the 0x5 frame
    // that came between them at 1.100 s.
    EXPECT_EQ(records[2][rec::DeltaTime], "00:00:00.250");
    EXPECT_EQ(records[1][rec::DeltaTime], "00:00:01.100");
}

// A stream of ever new identifiers must not grow the delta-time state without bound: the least
// recently seen identifiers are forgotten, and their next frame counts as their first.
TEST_F(DispatcherTest, DeltaTimesAreKeptForTheMostRecentIdentifiersOnly) {
    // Without sinks no relay text is put together for the many frames below.
    withRelaySinks = false;
    dispatcher();
    feed({liveFrame(0x1A0, 1'000'000, EIGHT, 0x88, 2), liveFrame(0x5, 1'000'000, EIGHT, 0x88, 0)});
    for (qint64 i = 0; i < IDENTIFIERS_KEPT; ++i) {
        // Identifiers from 0x10000 upwards cannot collide with 0x5 or 0x1A0, so each round adds a
        // new one. After the loop IDENTIFIERS_KEPT newer ones have followed 0x1A0, which pushes it
        // out.
        feed({liveFrame(0x10000 + i, 2'000'000, EIGHT, 0x88, -1)});
        if (i == IDENTIFIERS_KEPT / 2) // 0x5 stays among the recent ones
            feed({liveFrame(0x5, 2'000'000, EIGHT, 0x88, 0)});
    }
    records.clear();
    feed({liveFrame(0x1A0, 3'000'000, EIGHT, 0x88, 2), liveFrame(0x5, 3'000'000, EIGHT, 0x88, 0)});
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0][rec::DeltaTime], "00:00:03.000"); // forgotten: as a first frame
    // 0x5 was seen again at 2 s halfway through the loop, so its state survived and the delta is 3
    // - 2 s.
    EXPECT_EQ(records[1][rec::DeltaTime], "00:00:01.000");
}

TEST_F(DispatcherTest, IdentifierKeyFromFlags) {
    PrefService::setString(CAN_LIN, LIN_VARIANT); // no channel filter
    dispatcher();
    // Bit 0x80 separates RX from TX and bit 0x10 gives the channel: 0x90 is RX1, 0x00 is TX0, 0x88
    // is RX0. Identifiers are padded to at least two hex digits, so 0x5 becomes 0x05.
    feed({liveFrame(0x5, 10, EIGHT, 0x90, 0), liveFrame(0x5, 20, EIGHT, 0x00, 0),
          liveFrame(0x7FF, 30, {}, 0x88, -1)});
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0][rec::IdentifierKey], "0x05(RX1)");
    EXPECT_EQ(records[1][rec::IdentifierKey], "0x05(TX0)");
    EXPECT_EQ(records[2][rec::IdentifierKey], "0x7FF(RX0)");
    EXPECT_EQ(records[2][rec::MessageIndex], "-1");
    EXPECT_EQ(records[2][rec::DataHex], "");
}

TEST_F(DispatcherTest, ChannelFilterKeepsTheRelay) {
    struct Case {
        const char* variant; // nullptr: unset
        const char* channel;
        qint64 flags;
        bool shown;
    };
    // Only the CAN variant filters: 0x98 is a frame of channel 1 and 0x88 one of channel 0. With
    // the LIN variant or none set, the frame of the other channel is shown too.
    const QList<Case> cases{
        {CAN_VARIANT, "channel0", 0x98, false}, {CAN_VARIANT, "channel0", 0x88, true},
        {CAN_VARIANT, "channel1", 0x98, true},  {CAN_VARIANT, "channel1", 0x88, false},
        {LIN_VARIANT, "channel0", 0x98, true},  {nullptr, "channel0", 0x98, true},
    };
    for (const Case& c : cases) {
        records.clear();
        server.texts.clear();
        if (c.variant)
            PrefService::setString(CAN_LIN, c.variant);
        else
            PrefService::remove(CAN_LIN);
        PrefService::setString(CAN_CHANNEL, c.channel);
        // Each case gets its dispatcher after its preferences are written. It also starts with no
        // earlier send, so its first relay line goes out at once.
        dispatcher();
        feed({liveFrame(0x5, 10, EIGHT, c.flags, 0)});
        EXPECT_EQ(records.size(), c.shown ? 1 : 0) << c.variant << c.channel << c.flags;
        EXPECT_EQ(server.texts.size(), 1) << "the relay line is sent whatever the channel";
    }
}

TEST_F(DispatcherTest, LinFields) {
    PrefService::setString(CAN_LIN, LIN_VARIANT);
    dispatcher();
    // The two frames differ just in the last word: 0x8 is shown as a checksum with two digits,
    // 65535 stands for no checksum and leaves the field empty.
    feed({liveFrame(0x5, 10, EIGHT, 0x88, 0, {750, 520, 30, 400, 100, 0x8}),
          liveFrame(0x5, 20, EIGHT, 0x88, 0, {750, 520, 30, 400, 100, 65535})});
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0][rec::LinBreak], "750us");
    EXPECT_EQ(records[0][rec::LinBaudRate], "19230.77 (0.31%)");
    // The division is done in integers: 1000000 / 19200 is 52, so the header takes 750 + 520 + 52
    // + 30 = 1352 us.
    EXPECT_EQ(records[0][rec::LinHeaderTime],
              QString::number(750 + 520 + 1000000 / 19200 + 30) + "us");
    // The response time is the sum of the fourth and fifth words, 400 + 100.
    EXPECT_EQ(records[0][rec::LinResponseTime], "500us");
    EXPECT_EQ(records[0][rec::LinChecksum], "08");
    EXPECT_EQ(records[1][rec::LinChecksum], "");

    // A configured baud rate of 0 and a timing word of 0 leave the rate fields empty.
    records.clear();
    PrefService::setString(cards_keys::LIN_BAUDRATE, "0");
    // The running dispatcher keeps the settings it has read, so a changed preference takes effect
    // only after this call.
    dispatcherUnderTest().reloadFrameSettings();
    // Both zeros would end up as divisors: the timing word in the measured rate, the configured
    // baud rate in the bit time of the header.
    feed({liveFrame(0x5, 30, EIGHT, 0x88, 0, {750, 0, 30, 400, 100, 1})});
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0][rec::LinBaudRate], "");
    EXPECT_EQ(records[0][rec::LinHeaderTime], "");
}

TEST_F(DispatcherTest, ReceiveErrorSnackBarOncePerPageLife) {
    dispatcher();
    feed({liveFrame(0x5, 1'000'000, NOANSWER, 0x88, 0),
          liveFrame(0x5, 2'000'000, NOANSWER, 0x88, 0)});
    ASSERT_EQ(records.size(), 2);
    for (const TraceRecord& record : records) {
        EXPECT_EQ(record[rec::DataHex], "");
        EXPECT_EQ(record[rec::DataAscii], "");
        EXPECT_EQ(record[rec::DataDecimal], "");
        EXPECT_EQ(record[rec::DataBinary], "");
        EXPECT_EQ(record[rec::ByteCount], "8");
    }
    // Two error frames give one snack bar, and it names the time of the first.
    ASSERT_EQ(snackBars.size(), 1);
    EXPECT_EQ(snackBars[0].text, " 0x05(RX0) receive error on 00:00:01.000");
    EXPECT_EQ(snackBars[0].actionText, "ok");
    EXPECT_EQ(snackBars[0].durationMs, 24 * 3600 * 1000);
    EXPECT_EQ(snackBars[0].source, SnackBarNotice::ReceiveError);
    // The relay line ends after the slash, as the data is empty. The second frame's line is still
    // waiting, because the clock has not moved since the first was sent.
    EXPECT_EQ(server.texts.join(""), "0x05(RX0)/00:00:01.000/\n");
}

TEST_F(DispatcherTest, ShortFrameOnlyFor0x2F) {
    dispatcher();
    feed({liveFrame(0x2F, 10, {1, 2, 3}, 0x83, 1), liveFrame(0x5, 20, {1, 2, 3}, 0x83, 0)});
    ASSERT_EQ(records.size(), 2);
    // A 0x2F frame shorter than its database length counts as a receive error, which empties its
    // data and raises the one snack bar. The equally short 0x5 frame is shown in full.
    EXPECT_EQ(records[0][rec::DataHex], "");
    EXPECT_EQ(records[1][rec::DataHex], "01-02-03");
    EXPECT_EQ(snackBars.size(), 1);
    // An unknown identifier has no database length: never a short frame.
    feed({liveFrame(0x2F, 30, {1}, 0x81, -1)});
    EXPECT_EQ(records.last()[rec::DataHex], "01");
}

TEST_F(DispatcherTest, RelayBatchesAndFlushTimer) {
    dispatcher();
    // Frames at 0, 100, 150 and 260 ms of wall time.
    feed({liveFrame(0x5, 1'000'000, {1}, 0x81, 0)});
    // Nothing was sent before, so the first line does not wait.
    ASSERT_EQ(server.texts, QStringList{"0x05(RX0)/00:00:01.000/01\n"});
    clock.advance(100ms);
    feed({liveFrame(0x5, 1'100'000, {2}, 0x81, 0)});
    clock.advance(50ms);
    feed({liveFrame(0x5, 1'150'000, {3}, 0x81, 0)});
    EXPECT_EQ(server.texts.size(), 1);
    clock.advance(110ms);
    feed({liveFrame(0x5, 1'260'000, {4}, 0x81, 0)});
    // At 100 and 150 ms the last send was too recent and the lines were collected. At 260 ms the
    // arriving frame sends them together with its own line, in order of arrival.
    ASSERT_EQ(server.texts.size(), 2);
    EXPECT_EQ(server.texts[1], "0x05(RX0)/00:00:01.100/02\n0x05(RX0)/00:00:01.150/03\n"
                               "0x05(RX0)/00:00:01.260/04\n");
    EXPECT_EQ(mqtt.texts, server.texts);

    // A pause: the lines wait no longer than 200 ms after the last one.
    clock.advance(50ms);
    feed({liveFrame(0x5, 1'310'000, {5}, 0x81, 0)});
    clock.advance(100ms);
    feed({liveFrame(0x5, 1'410'000, {6}, 0x81, 0)});
    // Each new line restarts the wait. Counted from the frame at 310 ms the batch would leave at
    // 510 ms; counted from the one at 410 ms it leaves at 610 ms, so at 609 ms nothing has gone
    // out.
    clock.advance(199ms);
    EXPECT_EQ(server.texts.size(), 2);
    clock.advance(1ms);
    ASSERT_EQ(server.texts.size(), 3);
    EXPECT_EQ(server.texts[2], "0x05(RX0)/00:00:01.310/05\n0x05(RX0)/00:00:01.410/06\n");
    clock.advance(1000ms);
    EXPECT_EQ(server.texts.size(), 3) << "nothing is sent twice";
    EXPECT_TRUE(relayPending().isEmpty());
}

TEST_F(DispatcherTest, WithoutARelaySinkNoRelayTextIsWritten) {
    withRelaySinks = false;
    dispatcher();
    feed({liveFrame(0x5, 1'000'000, {1}, 0x81, 0), liveFrame(0x5, 1'100'000, {2}, 0x81, 0)});
    EXPECT_EQ(records.size(), 2);
    // With no sink to empty the batch, lines must not be gathered at all, or the pending text
    // would grow with every frame.
    EXPECT_TRUE(relayPending().isEmpty());
}

TEST_F(DispatcherTest, FrameArrivingWhileTheBatchIsSentStartsANewBatch) {
    dispatcher();
    // Makes the dispatcher receive a frame from inside its own send. The batch has to be taken out
    // of the pending text before the sinks are called; otherwise the new line could be lost or
    // reach just one of them.
    server.duringSend = [this] { feed({liveFrame(0x5, 2'000'000, {2}, 0x81, 0)}); };
    feed({liveFrame(0x5, 1'000'000, {1}, 0x81, 0)});
    EXPECT_EQ(server.texts, QStringList{"0x05(RX0)/00:00:01.000/01\n"});
    EXPECT_EQ(mqtt.texts, server.texts) << "both get the batch as it was taken";
    // The trace record of the inner frame appears immediately; only its relay line waits for the
    // timer.
    EXPECT_EQ(records.size(), 2);
    clock.advance(200ms);
    EXPECT_EQ(server.texts,
              (QStringList{"0x05(RX0)/00:00:01.000/01\n", "0x05(RX0)/00:00:02.000/02\n"}));
    EXPECT_EQ(mqtt.texts, server.texts);
}

TEST_F(DispatcherTest, RelayedFramesKeepTheirTime) {
    PrefService::setString(CAN_CHANNEL, "channel1"); // relayed frames have no channel filter
    dispatcher();
    // The time text is taken over with all its digits. The last frame's "12:3" cannot be read as a
    // time, so that frame is dropped and three records remain.
    feed({relayedFrame("12:03:04.005006", 0x1A0, {1, 2}, 0, 2),
          relayedFrame("12:03:04.255006", 0x1A0, {3}, 0, 2),
          relayedFrame("12:03:05.000", 0x5, NOANSWER, 1, 0), relayedFrame("12:3", 0x5, {1}, 0, 0)});
    ASSERT_EQ(records.size(), 3);
    const TraceRecord& first = records[0];
    EXPECT_EQ(first[rec::TimeOfDay], "12:03:04.005006");
    EXPECT_EQ(first[rec::IdentifierKey], "0x1A0(RX0)");
    EXPECT_EQ(first[rec::DeltaTime], "12:03:04.005006");
    EXPECT_EQ(first[rec::DataHex], "01-02");
    EXPECT_EQ(first[rec::DataAscii], QString(QChar(1)) + "-" + QChar(2));
    EXPECT_EQ(first[rec::ByteCount], "2");
    EXPECT_EQ(first[rec::MessageIndex], "2");
    for (int position : {8, 9, 10, 11, 12, 13, 14, 15})
        EXPECT_EQ(first[position], "") << position;
    // 04.255006 - 04.005006 s; the microseconds cancel out and the delta is shown in milliseconds.
    EXPECT_EQ(records[1][rec::DeltaTime], "00:00:00.250");
    // A relayed frame marks direction and channel with a single value here: 0 gives RX0 and 1
    // gives TX1.
    EXPECT_EQ(records[2][rec::IdentifierKey], "0x05(TX1)");
    EXPECT_EQ(records[2][rec::DataHex], "");
    EXPECT_TRUE(server.texts.isEmpty()) << "relayed frames are not relayed again";
}

TEST_F(DispatcherTest, RelayedFramesAcrossMidnightKeepTheirOwnDate) {
    // Just after midnight a frame stamped just before it is yesterday's, not today's.
    clock.setNow(QDateTime(QDate(2026, 12, 15), QTime(0, 0, 0, 100)));
    dispatcher();
    feed({relayedFrame("23:59:59.900000", 0x1A0, {1}, 0, 2),
          relayedFrame("00:00:00.050000", 0x1A0, {2}, 0, 2)});
    ASSERT_EQ(records.size(), 2);
    // From 23:59:59.900 to 00:00:00.050 is 150 ms. The time text has no date, so the dispatcher
    // has to work one out from the clock; with today's date for both, the second frame would lie
    // almost a day before the first.
    EXPECT_EQ(records[1][rec::DeltaTime], "00:00:00.150");
}

TEST_F(DispatcherTest, BusLoad) {
    dispatcher();
    // The 400 frames run from 1,000,000 to 1,997,500 us, less than a second in all, so no load is
    // computed yet.
    for (int i = 0; i < 400; ++i)
        feed({liveFrame(0x5, 1'000'000 + i * 2500, {1}, 0x81, 0)});
    EXPECT_EQ(dispatcherUnderTest().busLoadPercent(), 0.0);
    EXPECT_EQ(rebuilds, 0);
    feed({liveFrame(0x5, 2'000'001, {1}, 0x81, 0)});
    // The frame at 2,000,001 us passes the full second since the first one and is counted as well:
    // 401 x 250 / 10000 gives 10.025 %.
    EXPECT_DOUBLE_EQ(dispatcherUnderTest().busLoadPercent(), 401 * 250.0 / 10'000.0);
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(DispatcherTest, NotificationForTheWatchedIdentifier) {
    PrefService::setString(mainwindow_keys::NOTIFICATION_ID, "0x1A0");
    // Identifier and switch are both needed; with the identifier alone nothing is shown or
    // counted.
    PrefService::setBool(mainwindow_keys::NOTIFICATION_PREF_TAG, true);
    dispatcher();
    EXPECT_EQ(dispatcherUnderTest().notificationId(), 0x1A0);
    feed({liveFrame(0x1A0, 1'000'000, {1}, 0x81, 2), liveFrame(0x5, 1'100'000, {1}, 0x81, 0),
          liveFrame(0x1A0, 1'200'000, {1}, 0x81, 2), liveFrame(0x1A0, 1'300'000, {1}, 0x81, 2)});
    EXPECT_EQ(dispatcherUnderTest().frameCounter(), 3);
    // All three 0x1A0 frames are counted, but only the first one brings up a notification.
    ASSERT_EQ(notifier.shown.size(), 1);
    EXPECT_EQ(notifier.shown[0].title,
              "Message with the ID 0x1A0 is received\nTimeStamp: 00:00:01.000");
    ASSERT_EQ(notifier.shown[0].actions.size(), 1);
    EXPECT_EQ(notifier.shown[0].actions[0].key, "copy");
    // The copy action puts just the frame's time on the clipboard, not the whole title.
    notifier.shown[0].onAction("copy");
    EXPECT_EQ(clipboard, QStringList{"00:00:01.000"});
}

TEST_F(DispatcherTest, NoNotificationWhenSwitchedOffOrUnreadable) {
    PrefService::setString(mainwindow_keys::NOTIFICATION_ID, "0x1A0");
    dispatcher();
    feed({liveFrame(0x1A0, 1, {1}, 0x81, 2)});
    EXPECT_TRUE(notifier.shown.isEmpty());
    EXPECT_EQ(dispatcherUnderTest().frameCounter(), 0);
    PrefService::setString(mainwindow_keys::NOTIFICATION_ID, "0xZZ");
    dispatcher();
    // The identifier is read when the dispatcher is set up, hence the second dispatcher() call.
    // Text that is no hex number gives -1.
    EXPECT_EQ(dispatcherUnderTest().notificationId(), -1);
}

TEST_F(DispatcherTest, UnusedAndForeignKindsChangeNothing) {
    dispatcher();
    // The last event is empty, so not even its kind can be read; the dispatcher has to check the
    // size first.
    feed({{2}, {9}, {13}, {18}, {-1}, {}});
    EXPECT_TRUE(records.isEmpty());
    EXPECT_EQ(rebuilds, 0);
    EXPECT_TRUE(restarts.isEmpty());
    EXPECT_TRUE(port.sent.isEmpty());
}

TEST_F(DispatcherTest, ShortOrInconsistentEventsAreDropped) {
    dispatcher();
    CardEvent truncated = liveFrame(0x5, 10, EIGHT, 0x88, 0);
    truncated.removeAt(12); // one data byte fewer than its count
    CardEvent unknownIndex = liveFrame(0x5, 10, EIGHT, 0x88, 99);
    // Cut to 32 bits this index would become 1, a valid message. It has to be checked at its full
    // 64-bit width.
    CardEvent wrappingIndex = liveFrame(0x5, 10, EIGHT, 0x88, (qint64(1) << 32) + 1);
    CardEvent relayedTooShort = relayedFrame("12:00:00.000", 0x5, {1, 2}, 0, 0);
    relayedTooShort.removeLast();
    // Besides the three prepared frames, these events carry too few values for their kind; the
    // diagnostic one announces 4 data bytes and brings 1.
    feed({truncated,
          unknownIndex,
          relayedTooShort,
          {TraceData, 0, 0},
          {RelayedTrace, 50},
          {GridStatus, 0},
          {BoxVersion, 1, 2},
          {BottomBarValue},
          {BoxInformation, 1},
          {StatusFlags},
          {BusStatus, 0, 1},
          {MessageBuilt},
          {DiagnosticData, 0x501, 4, 1}});
    EXPECT_TRUE(records.isEmpty());
    EXPECT_TRUE(snackBars.isEmpty());
    EXPECT_TRUE(banners.isEmpty());
    EXPECT_TRUE(sheetSizes.isEmpty());
    EXPECT_EQ(rebuilds, 0);
}

TEST_F(DispatcherTest, WithoutDatabaseOnlyUnknownFramesAreShown) {
    dispatcher(nullptr);
    feed({liveFrame(0x5, 10, EIGHT, 0x88, 0), liveFrame(0x5, 10, EIGHT, 0x88, -1),
          relayedFrame("12:00:00.000", 0x5, {1}, 0, 0)});
    // Index 0 points into a database that does not exist, so both frames with it are dropped.
    // Index -1 needs no lookup and passes.
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0][rec::MessageIndex], "-1");
}

TEST_F(DispatcherTest, HandedOnKinds) {
    auto& d = dispatcher();
    QList<CardEvent> diagnostic, protocol;
    QList<std::pair<quint32, QByteArray>> firmware;
    QObject::connect(&d, &FrameDispatcher::diagnosticFrame,
                     [&](const CardEvent& e) { diagnostic.append(e); });
    QObject::connect(&d, &FrameDispatcher::firmwareRecord,
                     [&](quint32 id, const QByteArray& bytes) {
                         firmware.append({id, bytes});
                     });
    QObject::connect(&d, &FrameDispatcher::protocolData,
                     [&](const CardEvent& e) { protocol.append(e); });
    // The identifier lies above the range of a signed 32-bit number. The event holds it as a
    // 64-bit value, and it has to come out unchanged as quint32.
    CardEvent flash{FirmwareData, 0xF5F55FAE};
    flash += QList<qint64>(64, 7);
    CardEvent data{ProtocolData};
    data += QList<qint64>(64, 9);
    feed({{DiagnosticData, 0x501, 2, 0x02, 0x50}, flash, data});
    // Diagnostic and protocol events are passed on whole, kind included. The firmware record is
    // taken apart instead: identifier and 64 data bytes arrive as separate arguments.
    EXPECT_EQ(diagnostic, (QList<CardEvent>{{DiagnosticData, 0x501, 2, 0x02, 0x50}}));
    EXPECT_EQ(firmware, (QList<std::pair<quint32, QByteArray>>{{0xF5F55FAE, QByteArray(64, 7)}}));
    EXPECT_EQ(protocol, QList<CardEvent>{data});
}
