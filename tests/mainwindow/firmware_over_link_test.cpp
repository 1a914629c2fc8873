// The whole firmware transfer against the fake box behind the real box port, message cards and
// frame dispatcher.
#include "boxlink/appl_port.h"
#include "boxlink/box_command_sink.h"
#include "busdb/busdb_keys.h"
#include "cards/appl_port_link.h"
#include "cards/dbc_card_model.h"
#include "cards/messages_page_card_state.h"
#include "firmware/firmware_transfer.h"
#include "mainwindow/frame_dispatcher.h"
#include "shell/pref_service.h"
#include "support/box_port_over_tcp.h"
#include "support/firmware_box_peer.h"
#include "support/manual_timer_source.h"
#include "support/qt_print.h"
#include "support/temporary_settings.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::test;

TEST(FirmwareTransferOverTheBoxLink, FakeBoxTakesA45000ByteImageAndIsConfirmed) {
    TemporarySettings settings;
    PrefService::setString(CAN_LIN, CAN_VARIANT);
    PrefService::setString(CAN_CHANNEL, CHANNEL0);
    BoxPortOverTcp link;
    // connect() does its own fatal checks, and those leave only connect() itself; the macro makes
    // a failed connection end this test as well.
    ASSERT_NO_FATAL_FAILURE(link.connect());
    FirmwareBoxPeer peer(link.box);
    ApplPortLink cardsPort(link.port);
    ApplPortCommandSink commandPort(link.port);
    const auto model =
        cardModelOfDbc(QStringLiteral(VELMAR_SOURCE_DIR "/assets/images/demo_can.dbc"));
    // Cards and dispatcher get the address of this one flag, so both see the same value and it has
    // to outlive them.
    bool boxSilent = false;
    CardServices cards;
    cards.boxPort = &cardsPort;
    test::ManualTimerSource noTicks; // the one-second tick never runs
    cards.timers = &noTicks;
    cards.boxSilent = &boxSilent;
    DispatcherServices dispatch;
    dispatch.boxPort = &commandPort;
    dispatch.boxSilent = &boxSilent;
    MessagesPageCardState state(model, cards);
    FrameDispatcher dispatcher(model, dispatch);
    FirmwareTransfer transfer(&commandPort);
    // Box data travels from the card state through the dispatcher to the transfer, while the
    // transfer's commands go straight back through commandPort. Without both connections the chunk
    // requests never reach the transfer.
    QObject::connect(&state, &MessagesPageCardState::cardEvent, &dispatcher,
                     &FrameDispatcher::onDataMessageCardToHomeWidget);
    QObject::connect(&dispatcher, &FrameDispatcher::firmwareRecord, &transfer,
                     &FirmwareTransfer::onFirmwareRecord);
    state.start();
    link.box.send(QByteArray("REDAVIRAVUDEDUVBOX") + QByteArray(64, 'v') + QByteArray(2, 'x'));
    // Waits until the box has received a first command, so that the link is known to work both
    // ways before the image is sent.
    ASSERT_TRUE(link.box.waitForCommands(1));

    QSignalSpy finished(&transfer, &FirmwareTransfer::finished);
    const QByteArray image = FirmwareBoxPeer::imageOf(45000);
    transfer.sendStartFlashProcess(image);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    // finished fires on the sending side; the confirmation still has to cross the TCP link, so the
    // event loop runs on until the peer has it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.confirmed(); }, 5000));
    EXPECT_EQ(peer.received(), image);
    // 45000 bytes go out as 20000, 20000 and 5000.
    EXPECT_EQ(peer.chunkCount(), 3);
    EXPECT_EQ(link.box.commands().last(), "FLASH_WAS_OK");
    state.dispose();
    link.port.close();
}
