/*
 * Runs the reader's worker thread against a pseudo-terminal whose far end is a fake box. The port
 * opens its end through a recording wrapper, whose counters show the test thread how far the
 * worker has got. Bytes go in through the box, come out as chunkReceived signals, and reach the
 * spy once the test thread runs its events. Tests therefore wait on the counters first and deliver
 * posted events afterwards.
 */
#include "boxlink/serial_port_reader_win.h"
#include "boxlink/serial_port_win.h"
#include "recording_serial_line.h"
#include "support/fake_box.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

#include <thread>

namespace velmar {
namespace {

using namespace std::chrono_literals;

class SerialReaderOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        path = box.openPty();
        ASSERT_FALSE(path.isEmpty());
        auto recording =
            std::make_unique<test::RecordingSerialLine>(std::make_unique<TtySerialLine>());
        // Taken before the move, because the port owns the wrapper from then on; the pointer is
        // valid while the port lives.
        line = recording.get();
        port = std::make_shared<SerialPortWin>(path, std::move(recording));
        port->openWithSettings(5'000'000);
    }
    void TearDown() override { port->close(); }

    // Byte i is i * 7 modulo 256, so a shorter pattern is a prefix of a longer one. The last byte
    // of pattern(84) is 83 * 7 = 581, stored as 69.
    QByteArray pattern(int size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7);
        return bytes;
    }

    test::FakeBox box{AesCbc(QByteArray(16, 'k'), QByteArray(16, 'v'))};
    QString path;
    test::RecordingSerialLine* line = nullptr; // the port's
    std::shared_ptr<SerialPortWin> port;
};

TEST_F(SerialReaderOnPty, WaitsForAWholeRecordThenHandsOverAllThatIsQueued) {
    SerialPortReaderWin reader(port, 10ms);
    QSignalSpy chunks(&reader, &SerialPortReaderWin::chunkReceived);
    reader.start();

    box.send(pattern(83));
    // The worker saw the 83 bytes and looked again: a chunk taken at the first look has been
    // posted by then.
    ASSERT_TRUE(test::waitUntil([&] { return line->lastQueued == 83; }));
    const int checks = line->queueChecks;
    ASSERT_TRUE(test::waitUntil([&] { return line->queueChecks > checks; }));
    // Without this a chunk already posted would go unnoticed and the zero count would prove
    // nothing.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(chunks.count(), 0);
    EXPECT_EQ(line->bytesRead, 0);

    box.send(pattern(84).right(1));
    ASSERT_TRUE(chunks.wait(30'000));
    EXPECT_EQ(chunks.takeFirst().at(0).toByteArray(), pattern(83) + pattern(84).right(1));
}

TEST_F(SerialReaderOnPty, DeliversQueuedBytesAsOneChunkAtThePollingInterval) {
    box.send(pattern(1000));
    // All 1000 bytes must be queued before the reader starts, or its first look could split them.
    // As 1000 is 11 * 84 + 76, the single chunk also shows that delivery is not cut to whole
    // records.
    ASSERT_TRUE(test::waitUntil([&] { return line->bytesQueued() == 1000; }));
    SerialPortReaderWin reader(port);
    QSignalSpy chunks(&reader, &SerialPortReaderWin::chunkReceived);
    reader.start();
    ASSERT_TRUE(chunks.wait(30'000));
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
    const QDeadlineTimer bound(std::chrono::seconds(5));
    while (line->bytesRead < 500 && !bound.hasExpired())
        std::this_thread::yield();
    ASSERT_EQ(line->bytesRead, 500);
    reader.close();
    // Gives the posted chunk its chance to arrive, so a zero count means that close() dropped it.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(chunks.count(), 0);
}

TEST_F(SerialReaderOnPty, AClosedPortGivesASilentReader) {
    port->close();
    SerialPortReaderWin reader(port, 1ms);
    QSignalSpy chunks(&reader, &SerialPortReaderWin::chunkReceived);
    // Opening the port may already have counted checks, so the worker's own check is measured from
    // here.
    const int openChecks = line->openChecks;
    reader.start();
    box.send(pattern(200));
    // The worker ends once it has found the line closed, before its first look at the queue.
    ASSERT_TRUE(test::waitUntil([&] { return line->openChecks > openChecks; }));
    reader.close();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(line->queueChecks, 0);
    EXPECT_EQ(chunks.count(), 0);
}

} // namespace
} // namespace velmar
