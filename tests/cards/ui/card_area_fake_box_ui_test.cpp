// The card area on the real box link: the box port over loopback TCP to the fake box, the demo
// database, frames from the box colouring and filling the cards, and the transmit editor's
// command arriving at the box.
#include "busdb/bus_model_reader.h"
#include "busdb/dbc_file_parser.h"
#include "busdb/parameter_can_obj.h"
#include "cards/appl_port_link.h"
#include "cards/card_model_builder.h"
#include "cards/messages_page_card_state.h"
#include "cards/ui/message_card_widget.h"
#include "cards/ui/messages_page_card.h"
#include "cards/ui/shared_filter_text.h"
#include "cards/ui/transmit_editor.h"
#include "shell/pref_service.h"
#include "shell/ui/toggle_switch.h"
#include "support/box_port_over_tcp.h"
#include "support/manual_timer_source.h"
#include "support/qt_print.h"
#include "support/temporary_settings.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::test;
using namespace std::chrono_literals;

TEST(CardAreaOnTheBoxLink, FramesColourTheCardsAndTheEditorReachesTheBox) {
    TemporarySettings settings; // a fresh install: no notation stored
    BoxPortOverTcp tcp;
    ASSERT_NO_FATAL_FAILURE(tcp.connect());
    FakeBox& box = tcp.box;
    ApplPort& port = tcp.port;

    DbcFileParser parser(QStringLiteral("channel0"));
    const DbcParseResult result = parser.parseFile(QStringLiteral("/nonexistent/stored.json"),
                                                   QStringLiteral(":/images/demo_can.dbc"), true,
                                                   QStringLiteral("channel0"), {}, QString());
    ASSERT_FALSE(result.isError());
    const std::unique_ptr<ParameterCanObj> parameter =
        BusModelReader::fromStoredText(result.storedTextView(), false);
    ASSERT_TRUE(parameter);
    const auto model = buildCardModel(*parameter, false);
    const int engine = model->indexOf(0x100);
    ASSERT_GE(engine, 0);

    ApplPortLink link(port);
    test::ManualTimerSource noTicks; // the tick is called by hand
    CardServices services;
    services.boxPort = &link;
    services.timers = &noTicks;
    MessagesPageCardState state(model, services);
    state.start();
    ManualTimerSource timers;
    SharedFilterText filter;
    QWidget window;
    window.resize(1200, 1700);
    auto* area = new MessagesPageCard(state, model, &link, filter, {}, timers, &window);
    window.show();

    // The box speaks only after the application's greeting; the cards answer its reply.
    port.write(QStringLiteral("REDAVIRAVUDEDUV20261214"));
    ASSERT_TRUE(box.waitForCommands(2));
    ASSERT_TRUE(box.greeted());
    box.send(FakeBox::record(0x100, 1000, QByteArray::fromHex("10275a80ff380500")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.frameCounter().value(engine) == 1; }, 5000));
    timers.advance(40ms);
    MessageCardWidget* card = area->card(engine);
    EXPECT_EQ(card->content().status, MessagesPageCardState::Receiving);
    EXPECT_TRUE(card->content().rows.contains("EngineSpeed  :    2500"))
        << card->content().rows.join("|").toStdString();

    // Five quiet ticks after the ones that saw the frame: the card turns stale (orange).
    for (int tick = 0; tick < 10; ++tick)
        state.onSecondTick();
    timers.advance(40ms);
    EXPECT_EQ(card->content().status, MessagesPageCardState::Stale);

    // What the box receives when the editor sends: the command's prefix, channel, byte count
    // and identifier, then the data.
    const QByteArray engineCommand("SEND_MESSAGEchannel0"
                                   "0008"
                                   "00000100");
    const auto sent = [&](TransmitEditor* editor) {
        const auto before = box.commands().size();
        editor->send();
        return box.waitForCommands(int(before) + 1) ? box.commands().at(before) : QByteArray();
    };
    const auto openEditor = [&] {
        area->openTransmitEditor(engine);
        return area->transmitEditor();
    };

    // Sent unedited, the card's values go out as the frame they came from.
    TransmitEditor* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(sent(editor), engineCommand + "10275A80FF380500");

    // Typed values are physical: 3000.5 rpm / 0.25 = 12002 = 0x2EE2 (Intel: E2 2E), -40 degC
    // + 40 = 0, -1000 Nm / 0.5 = -2000 = 0xF830 (Motorola from bit 39: F8 30).
    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->field(0)->setText("3000.5");
    editor->field(1)->setText("-40");
    for (int r = 0; r < editor->fieldCount(); ++r)
        if (model->message(engine).fields[r].name == "EngineTorque")
            editor->field(r)->setText("-1000");
    EXPECT_EQ(sent(editor), engineCommand + "E22E0080F8300500");

    // A signed fraction is typed as it is shown; the RAW SIGNAL switch rewrites the fields as the
    // raw values of the same frame: -39.6 degC is raw 0.4, rounded 0.
    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->field(1)->clear();
    QTest::keyClicks(editor->field(1), "-39.6");
    EXPECT_EQ(editor->field(1)->text(), "-39.6");
    editor->rawSwitch()->click();
    EXPECT_TRUE(PrefService::getBool("RAW_SIGNAL"));
    EXPECT_EQ(editor->field(0)->text(), "10000");
    EXPECT_EQ(editor->field(1)->text(), "0");
    EXPECT_EQ(sent(editor), engineCommand + "10270080FF380500");

    // Bits 52 to 58 (byte 6 F5 above the alive counter 5, byte 7 07) lie in the gap the field
    // lines leave beside the big-endian torque: sent unedited, they go out as received.
    box.send(FakeBox::record(0x100, 2000, QByteArray::fromHex("10275a80ff38f507")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.frameCounter().value(engine) == 2; }, 5000));
    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(sent(editor), engineCommand + "10275A80FF38F507");
    port.close();
}
