#include "boxlink/serial_port_reader_win.h"
#include "boxlink/serial_port_win.h"
#include "support/fake_box.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace velmar {
namespace {

using namespace std::chrono_literals;

class SerialReaderOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        path = box.openPty();
        ASSERT_FALSE(path.isEmpty());
        port = SerialPortWin::get(path);
        port->openWithSettings(5'000'000);
    }
    void TearDown() override { port->close(); }

    QByteArray pattern(int size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7);
        return bytes;
    }

    test::FakeBox box{AesCbc(QByteArray(16, 'k'), QByteArray(16, 'v'))};
    QString path;
    std::shared_ptr<SerialPortWin> port;
};

TEST_F(SerialReaderOnPty, WaitsForAWholeRecordThenHandsOverAllThatIsQueued) {
    SerialPortReaderWin reader(port, 10ms);
    QSignalSpy chunks(&reader, &SerialPortReaderWin::chunkReceived);
    reader.start();

    box.send(pattern(83));
    QTest::qWait(100);
    EXPECT_EQ(chunks.count(), 0);

    box.send(pattern(84).right(1));
    ASSERT_TRUE(chunks.wait(2000));
    EXPECT_EQ(chunks.takeFirst().at(0).toByteArray(), pattern(83) + pattern(84).right(1));
}

TEST_F(SerialReaderOnPty, DeliversQueuedBytesAsOneChunkAtThePollingInterval) {
    box.send(pattern(1000));
    QTest::qWait(20);
    SerialPortReaderWin reader(port);
    QSignalSpy chunks(&reader, &SerialPortReaderWin::chunkReceived);
    reader.start();
    ASSERT_TRUE(chunks.wait(2000));
    ASSERT_EQ(chunks.count(), 1);
    EXPECT_EQ(chunks.at(0).at(0).toByteArray(), pattern(1000));
}

TEST_F(SerialReaderOnPty, CloseStopsTheWorkerAtOnceAndDropsChunksOnTheirWay) {
    // With an hour between polls, close() returns only if it interrupts the pause.
    SerialPortReaderWin sleepy(port, std::chrono::hours(1));
    sleepy.start();
    sleepy.close();
    EXPECT_FALSE(sleepy.isRunning());

    SerialPortReaderWin reader(port, 1ms);
    QSignalSpy chunks(&reader, &SerialPortReaderWin::chunkReceived);
    reader.start();
    box.send(pattern(500));
    // The worker reads and posts the chunk while the event loop does not run.
    QThread::msleep(50);
    reader.close();
    QTest::qWait(50);
    EXPECT_EQ(chunks.count(), 0);
}

TEST_F(SerialReaderOnPty, AClosedPortGivesASilentReader) {
    port->close();
    SerialPortReaderWin reader(port, 1ms);
    QSignalSpy chunks(&reader, &SerialPortReaderWin::chunkReceived);
    reader.start();
    box.send(pattern(200));
    QTest::qWait(50);
    EXPECT_EQ(chunks.count(), 0);
}

} // namespace
} // namespace velmar
