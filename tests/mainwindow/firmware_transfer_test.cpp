// The firmware transfer's steps on recorded commands, and the whole transfer against the fake box
// behind the real box port, message cards and frame dispatcher.
#include "mainwindow/firmware_transfer.h"

#include "boxlink/appl_port.h"
#include "boxlink/box_command_sink.h"
#include "busdb/busdb_keys.h"
#include "cards/appl_port_link.h"
#include "cards/card_event.h"
#include "cards/dbc_card_model.h"
#include "cards/messages_page_card_state.h"
#include "mainwindow/frame_dispatcher.h"
#include "recording_box_sink.h"
#include "shell/pref_service.h"
#include "support/box_port_over_tcp.h"
#include "support/firmware_box_peer.h"
#include "support/manual_timer_source.h"
#include "support/qt_print.h"
#include "support/temporary_settings.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <numeric>

using namespace velmar;
using namespace velmar::test;

namespace {

// Since 7 is odd, the pattern runs through all 256 byte values before it repeats. Chunks of 20000
// bytes do not line up with that period: offset 0 holds 3, offset 20000 holds 227 and offset 40000
// holds 195, so a repeated or misplaced chunk fails the comparison.
QByteArray imageOf(qsizetype size) {
    QByteArray image(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        image[i] = char((i * 7 + 3) % 256);
    return image;
}

// Adds the bytes as unsigned values. Without the quint8 cast a platform with signed char would
// count 0xFF as -1 instead of 255.
qint64 sumOf(const QByteArray& bytes) {
    return std::accumulate(bytes.begin(), bytes.end(), qint64(0),
                           [](qint64 s, char b) { return s + quint8(b); });
}

// Builds the event as kind, identifier and exactly 64 data values: shorter data is filled up with
// zeros, longer data is cut off.
CardEvent record(quint32 id, const QByteArray& data = {}) {
    CardEvent event{FirmwareData, qint64(id)};
    for (int i = 0; i < 64; ++i)
        event.append(i < data.size() ? quint8(data[i]) : 0);
    return event;
}

// The sum takes the first eight data bytes, lowest byte first, and record() fills the rest with
// zeros. A sum of 300 starts with 2C 01. The buffer needs all eight bytes because qToLittleEndian
// writes the full width of the quint64.
CardEvent checksum(quint64 sum) {
    QByteArray data(8, '\0');
    qToLittleEndian(sum, data.data());
    return record(FirmwareBoxPeer::CHECKSUM, data);
}

// The transfer gets the address of box, so box is declared before it and destroyed after it. The
// manual timers are installed before a test body runs, so the delays pass only through
// timers.advance().
struct TransferFixture : ::testing::Test {
    TemporarySettings settings;
    RecordingBoxSink box;
    ManualTimerSource timers;
    FirmwareTransfer transfer{&box};
    TransferFixture() { transfer.setTimerSource(timers); }
};

} // namespace

TEST_F(TransferFixture, ChunksOfAnImageWithAShortLastChunkAndNothingAfterIt) {
    const QByteArray image = imageOf(45000);
    transfer.sendStartFlashProcess(image);
    ASSERT_EQ(box.commands.size(), 1);
    // The start command carries the image size as four bytes, lowest first: c8 af 00 00 is 0xAFC8,
    // which is 45000.
    EXPECT_EQ(box.commands[0], QByteArray("START_OTA") + QByteArray::fromHex("c8af0000"));
    EXPECT_TRUE(transfer.progress().flahStarted);
    EXPECT_EQ(transfer.progress().maxValue, 45000);
    EXPECT_EQ(transfer.crcSum(), 0);

    for (int request = 0; request < 4; ++request)
        transfer.onFirmwareRecord(record(FirmwareBoxPeer::NEXT_CHUNK));
    // The fourth request finds the image sent and sends nothing (no second copy from offset 0).
    ASSERT_EQ(box.commands.size(), 4);
    EXPECT_EQ(box.commands[1], image.left(20000));
    EXPECT_EQ(box.commands[2], image.mid(20000, 20000));
    EXPECT_EQ(box.commands[3], image.mid(40000));
    // The sum grows with the chunks sent, so after the last one it covers the whole image and can
    // be compared with the sum the box reports.
    EXPECT_EQ(transfer.crcSum(), sumOf(image));
    EXPECT_EQ(transfer.flashOffset(), 45000);
    // The text stands at the offset where the last chunk began: 40000 of 45000 is 88.9 %, cut to
    // 88, although flashOffset has already reached the end.
    EXPECT_EQ(transfer.progress().progressText, "Update Progress :  88 %  ");

    // The spies have to exist before the checksum record arrives, because the success banner is
    // sent while that record is handled.
    QSignalSpy success(&transfer, &FirmwareTransfer::successBanner);
    QSignalSpy restart(&transfer, &FirmwareTransfer::restartRequested);
    transfer.onFirmwareRecord(checksum(quint64(sumOf(image))));
    EXPECT_EQ(box.commands.last(), "FLASH_WAS_OK");
    ASSERT_EQ(success.count(), 1);
    EXPECT_EQ(success.at(0).at(0).toString(), "VelmarBox  has been successfully updated");
    // A sum of -1 marks that no transfer is running. 0 could not serve for this, as it is the sum
    // of a transfer that has just started.
    EXPECT_EQ(transfer.crcSum(), -1);
    // The restart is requested 5000 ms after the confirmation: nothing at 4999 ms, one signal a
    // millisecond later.
    timers.advance(std::chrono::milliseconds(4999));
    EXPECT_EQ(restart.count(), 0);
    timers.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(restart.count(), 1);
}

TEST_F(TransferFixture, AnImageOfWholeChunksSendsNothingOnAThirdRequest) {
    const QByteArray image = imageOf(40000);
    transfer.sendStartFlashProcess(image);
    for (int request = 0; request < 3; ++request)
        transfer.onFirmwareRecord(record(FirmwareBoxPeer::NEXT_CHUNK));
    // Two whole chunks use up the 40000 bytes, so the list holds the start command and two chunks.
    // The third request must not add an empty chunk or begin again at offset 0.
    EXPECT_EQ(box.commands.size(), 3);
    EXPECT_EQ(transfer.crcSum(), sumOf(image));
}

TEST_F(TransferFixture, ChecksumsOutsideATransferOrWrongAreNotConfirmed) {
    QSignalSpy error(&transfer, &FirmwareTransfer::errorBanner);
    // Zero is the critical value here: it equals the sum of a transfer that has sent nothing, yet
    // with no transfer started it must bring neither a confirmation nor an error.
    transfer.onFirmwareRecord(checksum(0));
    transfer.onFirmwareRecord(checksum(123));
    EXPECT_TRUE(box.commands.isEmpty());
    EXPECT_EQ(error.count(), 0);

    transfer.sendStartFlashProcess(imageOf(100));
    transfer.onFirmwareRecord(record(FirmwareBoxPeer::NEXT_CHUNK));
    // The image is sent completely and the reported sum is off by just one, which is enough to end
    // the transfer with the error banner and without FLASH_WAS_OK.
    transfer.onFirmwareRecord(checksum(quint64(sumOf(imageOf(100))) + 1));
    ASSERT_EQ(error.count(), 1);
    EXPECT_EQ(error.at(0).at(0).toString(), "VelmarBox Update was not successfull");
    EXPECT_FALSE(box.commands.contains("FLASH_WAS_OK"));
    EXPECT_FALSE(transfer.isRunning());
    timers.advance(std::chrono::seconds(10));
}

TEST_F(TransferFixture, ProgressRecordsShowPercentAndRemainingTime) {
    // The remaining time depends on the variant, channel and payload preferences, so they are set
    // before the records that show it.
    PrefService::setString(CAN_LIN, CAN_VARIANT);
    PrefService::setString(CAN_CHANNEL, CHANNEL0);
    // The record with 0 opens the progress display and gives the total of 60000, against which the
    // later records are measured. No transfer has to be started for it.
    transfer.onFirmwareRecord(
        record(FirmwareBoxPeer::PROGRESS, FirmwareBoxPeer::progressData(0, 60000)));
    EXPECT_TRUE(transfer.progress().flahStarted);
    transfer.onFirmwareRecord(
        record(FirmwareBoxPeer::PROGRESS, FirmwareBoxPeer::progressData(1, 30000, "app.bin")));
    // 30000 of 60000 is 50 %, and the 50 s shown equal 30000 x 10 / 6 ms.
    EXPECT_EQ(transfer.progress().progressText,
              "app.bin  :  50 %   Time to finish : 0:00:50.000000");

    // The second channel with a 64-byte payload: 30000 x 10 / 64 ms.
    PrefService::setString(CAN_CHANNEL, CHANNEL1);
    // The same transfer object gives a new time after this change, so the preferences are read
    // again when a record arrives and not just once at the start.
    PrefService::setString("isoTp_payload", "CAN_PLSIZE_64");
    transfer.onFirmwareRecord(
        record(FirmwareBoxPeer::PROGRESS, FirmwareBoxPeer::progressData(1, 30000, "app.bin")));
    // 300000 / 64 is 4687.5 ms, and the half millisecond is dropped.
    EXPECT_TRUE(transfer.progress().progressText.endsWith("0:00:04.687000"));
    // 3723004 ms is 3600000 + 120000 + 3000 + 4, so one hour, two minutes, three seconds and four
    // milliseconds. Hours are not padded and the fraction has six digits.
    EXPECT_EQ(FirmwareTransfer::formatDuration(3'723'004), "1:02:03.004000");

    // The end record hides the progress area 2 s later.
    transfer.onFirmwareRecord(
        record(FirmwareBoxPeer::PROGRESS, FirmwareBoxPeer::progressData(2, 0)));
    // The end record by itself changes nothing visible yet; the flag falls and the text returns to
    // its waiting form when the timer runs out.
    EXPECT_TRUE(transfer.progress().flahStarted);
    timers.advance(std::chrono::milliseconds(2000));
    EXPECT_FALSE(transfer.progress().flahStarted);
    EXPECT_EQ(transfer.progress().progressText, "wait for starting the flash process");
}

TEST(FirmwareTransferOverTheBoxLink, FakeBoxTakesA45000ByteImageAndIsConfirmed) {
    TemporarySettings settings;
    PrefService::setString(CAN_LIN, CAN_VARIANT);
    PrefService::setString(CAN_CHANNEL, CHANNEL0);
    BoxPortOverTcp link;
    ASSERT_NO_FATAL_FAILURE(link.connect());
    FirmwareBoxPeer peer(link.box);
    // Both adapters wrap the same port: one feeds the cards with what the box sends, the other
    // carries the commands of dispatcher and transfer.
    ApplPortLink cardsPort(link.port);
    ApplPortCommandSink commandPort(link.port);
    const auto model =
        cardModelOfDbc(QStringLiteral(VELMAR_SOURCE_DIR "/assets/images/demo_can.dbc"));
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
    // These two connections close the loop: a chunk request from the box comes in through the card
    // state and the dispatcher, and the transfer answers it through commandPort.
    QObject::connect(&state, &MessagesPageCardState::cardEvent, &dispatcher,
                     &FrameDispatcher::onDataMessageCardToHomeWidget);
    QObject::connect(&dispatcher, &FrameDispatcher::firmwareRecord, &transfer,
                     &FirmwareTransfer::onFirmwareRecord);
    state.start();
    link.box.send(QByteArray("REDAVIRAVUDEDUVBOX") + QByteArray(64, 'v') + QByteArray(2, 'x'));
    ASSERT_TRUE(link.box.waitForCommands(1));

    // wait() notices only signals that arrive while it runs, so the spy is attached before the
    // transfer starts.
    QSignalSpy finished(&transfer, &FirmwareTransfer::finished);
    const QByteArray image = imageOf(45000);
    transfer.sendStartFlashProcess(image);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    // The transfer can report its end before the peer has read the last command from the socket,
    // hence the second wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.confirmed(); }, 5000));
    EXPECT_EQ(peer.received(), image);
    EXPECT_EQ(peer.chunkCount(), 3);
    EXPECT_EQ(link.box.commands().last(), "FLASH_WAS_OK");
    // The card state is disposed of while the port it uses is still open; the port is closed after
    // that.
    state.dispose();
    link.port.close();
}
