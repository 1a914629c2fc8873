/*
 * Checks how SerialPortWin opens, writes and closes, and which errors it throws. Ports for real
 * device paths come from SerialPortWin::get, which gives the same object for the same path. The
 * other tests build a port on a recording line, set how that line answers, and then read its list
 * of calls to see what the port asked of it and in which order.
 */
#include "boxlink/serial_port_win.h"
#include "recording_serial_line.h"
#include "support/fake_box.h"

#include <gtest/gtest.h>

#include <QTest>

namespace velmar {
namespace {

using test::RecordingSerialLine;

// The port owns the line; the raw pointer lets a test steer and inspect it while the port exists.
struct FakePort {
    FakePort() {
        auto owned = std::make_unique<RecordingSerialLine>();
        line = owned.get();
        port = std::make_unique<SerialPortWin>(QStringLiteral("/dev/ttyFAKE0"), std::move(owned));
    }
    RecordingSerialLine* line;
    std::unique_ptr<SerialPortWin> port;
};

// Turns the thrown error into its text, so an empty string means the port opened. Exceptions of
// other types pass through.
std::string openError(SerialPortWin& port, qint64 baud) {
    try {
        port.openWithSettings(baud);
    } catch (const SerialPortError& error) {
        return error.what();
    }
    return {};
}

TEST(SerialPortWin, OpensAPseudoTerminalAtTheBridgeSpeedAndWritesThrough) {
    test::FakeBox box(AesCbc(QByteArray(16, 'k'), QByteArray(16, 'v')));
    const QString path = box.openPty();
    ASSERT_FALSE(path.isEmpty());
    auto port = SerialPortWin::get(path);
    EXPECT_EQ(SerialPortWin::get(path), port);
    ASSERT_EQ(openError(*port, 5'000'000), "");
    EXPECT_TRUE(port->opened());
    EXPECT_EQ(port->baudRate(), 5'000'000);

    // A second open is refused by an exception, yet the first one must stay usable, as the write
    // below shows.
    EXPECT_EQ(openError(*port, 5'000'000), "Port is opened");
    EXPECT_TRUE(port->opened());

    EXPECT_TRUE(port->writeBytesFromUint8List(QByteArray("\x01\x02\x03", 3)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.received().size() == 3; }, 2000));
    EXPECT_EQ(box.received(), QByteArray("\x01\x02\x03", 3));

    port->close();
    EXPECT_FALSE(port->opened());
    EXPECT_FALSE(port->writeBytesFromUint8List("x"));
    // The same object opens again.
    EXPECT_EQ(openError(*SerialPortWin::get(path), 2'000'000), "");
    port->close();
}

TEST(SerialPortWin, NamesTheMissingDevice) {
    auto port = SerialPortWin::get(QStringLiteral("/dev/ttyVELMAR_MISSING"));
    EXPECT_EQ(openError(*port, 2'000'000), "/dev/ttyVELMAR_MISSINGis not available");
    EXPECT_FALSE(port->opened());
}

TEST(SerialPortWin, ARefusedLineSpeedLeavesThePortClosedAndOpenableAgain) {
    FakePort fake;
    fake.line->acceptSpeed = false;
    try {
        fake.port->openWithSettings(2'000'000'000);
        FAIL() << "no error";
    } catch (const SerialPortError& error) {
        EXPECT_STREQ(error.what(), "SetCommState error");
        EXPECT_EQ(error.detail(), QStringLiteral("refused by the fake line"));
    }
    EXPECT_FALSE(fake.port->opened());
    // The line was already open when the speed was refused, so the port has to close it itself;
    // the later open relies on that.
    EXPECT_EQ(fake.line->calls, (QStringList{"open", "configure 2000000000", "close"}));
    EXPECT_FALSE(fake.line->isOpen());

    fake.line->acceptSpeed = true;
    EXPECT_EQ(openError(*fake.port, 3'000'000), "");
}

TEST(SerialPortWin, OtherOpenFailuresCarryTheErrorNumber) {
    FakePort fake;
    fake.line->openStatus = SerialLine::OpenStatus::Failed;
    EXPECT_EQ(openError(*fake.port, 115200), "Last error is 13");
}

TEST(SerialPortWin, WritesWhatTheLineTakesInPartsUntilAllIsWritten) {
    FakePort fake;
    ASSERT_EQ(openError(*fake.port, 115200), "");
    fake.line->writeChunk = 30;
    const QByteArray frame(84, 'f');
    EXPECT_TRUE(fake.port->writeBytesFromUint8List(frame));
    EXPECT_EQ(fake.line->written, frame);
    // The first two calls are the open and the configure. With 30 bytes taken per call, 84 leaves
    // 54, then 24, which fits in the last call.
    EXPECT_EQ(fake.line->calls.mid(2), (QStringList{"write 84", "write 54", "write 24"}));

    fake.line->calls.clear();
    // Writing nothing counts as success and does not touch the line.
    EXPECT_TRUE(fake.port->writeBytesFromUint8List({}));
    EXPECT_TRUE(fake.line->calls.isEmpty());

    // A stalled line, taking nothing within the time-out, is a failed write, not a hang.
    fake.line->writeChunk = 0;
    EXPECT_FALSE(fake.port->writeBytesFromUint8List(frame));
}

} // namespace
} // namespace velmar
