// The firmware transfer's steps on recorded commands.
#include "firmware/firmware_transfer.h"

#include "busdb/busdb_keys.h"
#include "recording_box_sink.h"
#include "shell/pref_service.h"
#include "support/firmware_box_peer.h"
#include "support/manual_timer_source.h"
#include "support/qt_print.h"
#include "support/temporary_settings.h"

#include <QSignalSpy>
#include <QtEndian>

#include <gtest/gtest.h>

#include <numeric>

using namespace velmar;
using namespace velmar::test;

namespace {

qint64 sumOf(const QByteArray& bytes) {
    return std::accumulate(bytes.begin(), bytes.end(), qint64(0),
                           [](qint64 s, char b) { return s + quint8(b); });
}

struct Record {
    quint32 id;
    QByteArray data;
};

Record record(quint32 id, const QByteArray& data = {}) {
    QByteArray padded = data.left(64);
    padded.resize(64, '\0');
    return {id, padded};
}

Record checksum(quint64 sum) {
    QByteArray data(8, '\0');
    qToLittleEndian(sum, data.data());
    return record(FirmwareBoxPeer::CHECKSUM, data);
}

struct TransferFixture : ::testing::Test {
    TemporarySettings settings;
    RecordingBoxSink box;
    ManualTimerSource timers;
    FirmwareTransfer transfer{&box};
    TransferFixture() { transfer.setTimerSource(timers); }
    void receive(const Record& r) { transfer.onFirmwareRecord(r.id, r.data); }
};

} // namespace

TEST_F(TransferFixture, ChunksOfAnImageWithAShortLastChunkAndNothingAfterIt) {
    const QByteArray image = FirmwareBoxPeer::imageOf(45000);
    transfer.sendStartFlashProcess(image);
    ASSERT_EQ(box.commands.size(), 1);
    EXPECT_EQ(box.commands[0], QByteArray("START_OTA") + QByteArray::fromHex("c8af0000"));
    EXPECT_TRUE(transfer.progress().flahStarted);
    EXPECT_EQ(transfer.progress().maxValue, 45000);
    EXPECT_EQ(transfer.crcSum(), 0);

    for (int request = 0; request < 4; ++request)
        receive(record(FirmwareBoxPeer::NEXT_CHUNK));
    // The fourth request finds the image sent and sends nothing (no second copy from offset 0).
    ASSERT_EQ(box.commands.size(), 4);
    EXPECT_EQ(box.commands[1], image.left(20000));
    EXPECT_EQ(box.commands[2], image.mid(20000, 20000));
    EXPECT_EQ(box.commands[3], image.mid(40000));
    EXPECT_EQ(transfer.crcSum(), sumOf(image));
    EXPECT_EQ(transfer.flashOffset(), 45000);
    EXPECT_EQ(transfer.progress().progressText, "Update Progress :  88 %  ");

    QSignalSpy success(&transfer, &FirmwareTransfer::successBanner);
    QSignalSpy restart(&transfer, &FirmwareTransfer::restartRequested);
    receive(checksum(quint64(sumOf(image))));
    EXPECT_EQ(box.commands.last(), "FLASH_WAS_OK");
    ASSERT_EQ(success.count(), 1);
    EXPECT_EQ(success.at(0).at(0).toString(), "VelmarBox  has been successfully updated");
    EXPECT_EQ(transfer.crcSum(), -1);
    timers.advance(std::chrono::milliseconds(4999));
    EXPECT_EQ(restart.count(), 0);
    timers.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(restart.count(), 1);
}

TEST_F(TransferFixture, AnImageOfWholeChunksSendsNothingOnAThirdRequest) {
    const QByteArray image = FirmwareBoxPeer::imageOf(40000);
    transfer.sendStartFlashProcess(image);
    for (int request = 0; request < 3; ++request)
        receive(record(FirmwareBoxPeer::NEXT_CHUNK));
    EXPECT_EQ(box.commands.size(), 3);
    EXPECT_EQ(transfer.crcSum(), sumOf(image));
}

TEST_F(TransferFixture, ChecksumsOutsideATransferOrWrongAreNotConfirmed) {
    QSignalSpy error(&transfer, &FirmwareTransfer::errorBanner);
    receive(checksum(0));
    receive(checksum(123));
    EXPECT_TRUE(box.commands.isEmpty());
    EXPECT_EQ(error.count(), 0);

    transfer.sendStartFlashProcess(FirmwareBoxPeer::imageOf(100));
    receive(record(FirmwareBoxPeer::NEXT_CHUNK));
    receive(checksum(quint64(sumOf(FirmwareBoxPeer::imageOf(100))) + 1));
    ASSERT_EQ(error.count(), 1);
    EXPECT_EQ(error.at(0).at(0).toString(), "VelmarBox Update was not successfull");
    EXPECT_FALSE(box.commands.contains("FLASH_WAS_OK"));
    EXPECT_FALSE(transfer.isRunning());
    timers.advance(std::chrono::seconds(10));
}

TEST_F(TransferFixture, ProgressRecordsShowPercentAndRemainingTime) {
    PrefService::setString(CAN_LIN, CAN_VARIANT);
    PrefService::setString(CAN_CHANNEL, CHANNEL0);
    transfer.sendStartFlashProcess(FirmwareBoxPeer::imageOf(100));
    receive(record(FirmwareBoxPeer::PROGRESS, FirmwareBoxPeer::progressData(0, 60000)));
    EXPECT_TRUE(transfer.progress().flahStarted);
    receive(record(FirmwareBoxPeer::PROGRESS, FirmwareBoxPeer::progressData(1, 30000, "app.bin")));
    EXPECT_EQ(transfer.progress().progressText,
              "app.bin  :  50 %   Time to finish : 0:00:50.000000");

    // The second channel with a 64-byte payload: 30000 x 10 / 64 ms.
    PrefService::setString(CAN_CHANNEL, CHANNEL1);
    PrefService::setString("isoTp_payload", "CAN_PLSIZE_64");
    receive(record(FirmwareBoxPeer::PROGRESS, FirmwareBoxPeer::progressData(1, 30000, "app.bin")));
    EXPECT_TRUE(transfer.progress().progressText.endsWith("0:00:04.687000"));
    EXPECT_EQ(FirmwareTransfer::formatDuration(3'723'004), "1:02:03.004000");

    // The end record hides the progress area 2 s later.
    receive(record(FirmwareBoxPeer::PROGRESS, FirmwareBoxPeer::progressData(2, 0)));
    EXPECT_TRUE(transfer.progress().flahStarted);
    timers.advance(std::chrono::milliseconds(2000));
    EXPECT_FALSE(transfer.progress().flahStarted);
    EXPECT_EQ(transfer.progress().progressText, "wait for starting the flash process");
}

// A box that floods progress records gets no redraw outside a transfer, and one redraw per
// change of what is shown inside one.
TEST_F(TransferFixture, ProgressFloodsRedrawOncePerChangeAndNotAtAllWithoutATransfer) {
    QSignalSpy redraws(&transfer, &FirmwareTransfer::progressChanged);
    for (int i = 0; i < 20000; ++i) {
        receive(record(FirmwareBoxPeer::PROGRESS, FirmwareBoxPeer::progressData(0, 60000)));
        receive(record(FirmwareBoxPeer::PROGRESS, FirmwareBoxPeer::progressData(1, 60000, "a")));
    }
    EXPECT_EQ(redraws.count(), 0);
    EXPECT_FALSE(transfer.progress().flahStarted);
    EXPECT_EQ(transfer.progress().progressText, "wait for starting the flash process");

    transfer.sendStartFlashProcess(FirmwareBoxPeer::imageOf(100));
    redraws.clear();
    for (int i = 0; i < 1000; ++i)
        receive(record(FirmwareBoxPeer::PROGRESS, FirmwareBoxPeer::progressData(0, 60000)));
    for (int i = 0; i < 1000; ++i)
        receive(record(FirmwareBoxPeer::PROGRESS, FirmwareBoxPeer::progressData(1, 30000, "a")));
    receive(record(FirmwareBoxPeer::PROGRESS, FirmwareBoxPeer::progressData(1, 36000, "a")));
    EXPECT_EQ(redraws.count(), 3);
    for (int i = 0; i < 1000; ++i)
        receive(record(FirmwareBoxPeer::PROGRESS, FirmwareBoxPeer::progressData(2, 0)));
    timers.advance(std::chrono::milliseconds(2000));
    EXPECT_EQ(redraws.count(), 4);
    EXPECT_FALSE(transfer.progress().flahStarted);
}
