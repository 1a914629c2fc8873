// The whole receive road with the real parts: a DBC file read by the DBC reader into the bus
// model, the box port over loopback TCP to the fake box, and the card state on top.
#include "cards/appl_port_link.h"
#include "cards/dbc_card_model.h"
#include "cards/messages_page_card_state.h"
#include "shell/pref_service.h"
#include "support/box_port_over_tcp.h"
#include "support/manual_timer_source.h"
#include "support/qt_print.h"
#include "support/temporary_settings.h"
#include "support/testdata.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::test;

namespace {

std::shared_ptr<const CardModel> modelOfDbc(const char* fileName) {
    return cardModelOfDbc(QStringLiteral(VELMAR_TESTDATA_DIR "/dbc/") + fileName);
}

// Eighteen bytes of text, 64 version bytes and 2 closing bytes make 84. The version event checked
// below carries just the 64 'v' bytes; the text and the closing bytes stay out of it.
QByteArray greeting() {
    return QByteArray("REDAVIRAVUDEDUVBOX") + QByteArray(64, 'v') + QByteArray(2, 'x');
}

} // namespace

TEST(CardsEndToEnd, BoxOverTcpToDecodedCards) {
    VELMAR_SKIP_WITHOUT_TESTDATA("dbc/motohawk.dbc");
    TemporarySettings settings;
    PrefService::setBool("integer/HEX", false);
    BoxPortOverTcp tcp;
    ASSERT_NO_FATAL_FAILURE(tcp.connect());
    FakeBox& box = tcp.box;
    ApplPort& port = tcp.port;

    const auto model = modelOfDbc("motohawk.dbc");
    const int example = model->indexOf(496);
    ASSERT_GE(example, 0);
    ApplPortLink link(port);
    test::ManualTimerSource noTicks; // the tick is called by hand
    CardServices services;
    services.boxPort = &link;
    services.timers = &noTicks;
    MessagesPageCardState state(model, services);
    QList<CardEvent> events;
    QObject::connect(&state, &MessagesPageCardState::cardEvent,
                     [&](const CardEvent& event) { events.append(event); });
    state.start();
    EXPECT_TRUE(port.listening());

    box.send(greeting());
    ASSERT_TRUE(box.waitForCommands(1));
    EXPECT_EQ(box.commands().at(0), QByteArray("START_SENDINGchannel0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.isEmpty(); }, 5000));
    // The expected event is its kind followed by one element per version byte. takeFirst() also
    // removes it from the list, so the event counts for the frames below start from zero.
    CardEvent version{BoxVersion};
    version.append(QList<qint64>(64, 'v'));
    EXPECT_EQ(events.takeFirst(), version);

    // Enable 1, AverageRadius 3.2 m, Temperature 250.55 degK (big-endian, signed, scaled), then
    // a frame with Temperature raw -1.
    box.send(FakeBox::record(496, 1000, QByteArray::fromHex("c006e00000000000"), 0x88) +
             FakeBox::record(496, 2000, QByteArray::fromHex("01ffe00000000000"), 0x88).left(40));
    // The second record was cut after 40 bytes. Exactly one event here shows that the cut part
    // waits for its rest and is not traced early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() >= 1; }, 5000));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].mid(0, 10), (CardEvent{TraceData, 0, 0, 0, 0, 0, 0, 1000, 496, 8}));
    EXPECT_EQ(events[0].last(), example);
    const QStringList& rows = state.cardRows()[example];
    // Byte c0 is 1100 0000: the top bit is Enable, the next six bits are 100000 = 32, scaled by
    // 0.1 to 3.2. Temperature starts at the last bit and runs through 06 and the top three bits of
    // e0: 000000110111 = 55, and 250 + 55 * 0.01 = 250.55.
    EXPECT_EQ(rowValue(rows, "Temperature"), "250.55");
    EXPECT_EQ(rowValue(rows, "AverageRadius"), "3.2");
    EXPECT_EQ(rowValue(rows, "Enable"), "1");

    box.send(FakeBox::record(496, 2000, QByteArray::fromHex("01ffe00000000000"), 0x88).mid(40));
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() >= 2; }, 5000));
    // Twelve set bits are -1 when read as signed, so the value is 250 - 0.01. Without the sign
    // they would be 4095 and the row would show 290.95.
    EXPECT_EQ(rowValue(state.cardRows()[example], "Temperature"), "249.99");
    EXPECT_EQ(rowValue(state.cardRows()[example], "Enable"), "0");
    port.close();
}

TEST(CardsEndToEnd, SignedSignalsOfARealDatabase) {
    VELMAR_SKIP_WITHOUT_TESTDATA("dbc/signed.dbc");
    TemporarySettings settings;
    PrefService::setBool("integer/HEX", false);
    const auto model = modelOfDbc("signed.dbc");
    const int message = model->indexOf(10);
    ASSERT_GE(message, 0);

    // A port without a transport: takeInput() only keeps the callback, and the test calls it
    // directly, so records are handled before feed() returns and no waiting is needed. Until
    // takeInput() has run, feed is empty and calling it would throw std::bad_function_call.
    struct Port : BoxPortLink {
        bool listening() const override { return false; }
        QMetaObject::Connection takeInput(QObject* receiver,
                                          std::function<void(const QByteArray&)> f) override {
            feed = std::move(f);
            Q_UNUSED(receiver);
            return {};
        }
        bool write(const QString&) override { return true; }
        std::function<void(const QByteArray&)> feed;
    } port;
    test::ManualTimerSource noTicks; // the tick is called by hand
    CardServices services;
    services.boxPort = &port;
    services.timers = &noTicks;
    MessagesPageCardState state(model, services);
    state.start();
    port.feed(greeting());
    port.feed(FakeBox::record(10, 1, QByteArray::fromHex("ff000016d4009640"), 0x88));
    const QStringList& rows = state.cardRows()[message];
    // -128, -256 and -64 are the lowest values of 8, 9 and 7 signed bits, with only the sign bit
    // set; -1 has every bit set. The positive 5 and 300 check that sign extension leaves a clear
    // sign bit alone.
    const QList<std::pair<const char*, const char*>> expected{
        {"s7", "-1"}, {"s8big", "-128"}, {"s9", "-256"},    {"s8", "5"},
        {"s3", "-3"}, {"s3big", "-2"},   {"s10big", "300"}, {"s7big", "-64"}};
    for (const auto& [name, value] : expected)
        EXPECT_EQ(rowValue(rows, name), value) << name;
}
