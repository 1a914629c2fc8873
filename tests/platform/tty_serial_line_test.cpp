/*
 * Drives a serial line over a pseudo-terminal, so that no hardware is needed. The fixture opens
 * the pair and keeps both ends; a test opens the slave by its path through the line and plays the
 * device on the master. The line has to be opened before it is configured, written or read, and
 * the tests also check what these calls answer when it is not. Waits for data have an upper bound,
 * so a lost byte fails a test instead of hanging it.
 */
#include "platform/tty_serial_line.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace velmar {
namespace {

using namespace std::chrono_literals;

// A pseudo-terminal pair: the line under test opens the slave, the test plays the far end on
// the master.
class PtyPair : public ::testing::Test {
protected:
    void SetUp() override {
        char name[256] = {};
        ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
        slavePath = QString::fromLocal8Bit(name);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    void TearDown() override {
        ::close(master);
        ::close(slave);
    }

    // What the line wrote, once `size` bytes have come (or after a generous bound).
    QByteArray readMaster(qsizetype size) {
        QByteArray bytes;
        char buffer[1024];
        const QDeadlineTimer bound(std::chrono::seconds(5));
        while (bytes.size() < size && !bound.hasExpired()) {
            pollfd readable{master, POLLIN, 0};
            // Polls in slices of 100 ms so that the bound is looked at again even if nothing
            // arrives.
            if (::poll(&readable, 1, 100) <= 0)
                continue;
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0)
                bytes.append(buffer, n);
        }
        // May be shorter than asked when the time is over, or longer when more bytes came in the
        // last read. Comparing the whole array with what was written shows both.
        return bytes;
    }

    int master = -1;
    int slave = -1;
    QString slavePath;
};

TEST_F(PtyPair, CarriesBytesBothWaysAtACustomLineSpeed) {
    TtySerialLine line;
    ASSERT_EQ(line.open(slavePath), SerialLine::OpenStatus::Opened);
    ASSERT_TRUE(line.configure(5'000'000)) << line.errorString().toStdString();
    ASSERT_TRUE(line.purge());

    // The length is given because the data begins with a zero byte. The line ends and the flow
    // control bytes 0x11 and 0x13 are ones that a terminal in its usual mode would translate or
    // swallow.
    const QByteArray out("\x00\x01\x7f\x80\xff\r\n\x11\x13", 9);
    EXPECT_EQ(line.write(out.constData(), out.size(), 1000ms), out.size());
    EXPECT_EQ(readMaster(out.size()), out);

    // The other direction has its own special bytes: 0x03 and 0x04 usually mean interrupt and end
    // of file to a terminal, and a carriage return may become a newline.
    const QByteArray in("\x0a\x09\x03\x04\r\n\x00", 7);
    ASSERT_EQ(::write(master, in.constData(), in.size()), in.size());
    const QDeadlineTimer bound(std::chrono::seconds(5));
    // What is written to the master need not be readable on the slave at once, so the count is
    // polled until it reaches seven.
    while (line.bytesQueued() < in.size() && !bound.hasExpired())
        std::this_thread::yield();
    EXPECT_EQ(line.bytesQueued(), in.size());
    QByteArray got(16, '\0');
    // There is room for 16 bytes and 7 are queued: read() returns what is there. The second call
    // finds nothing and gives 0, which is distinct from the -1 of a closed line.
    EXPECT_EQ(line.read(got.data(), got.size()), in.size());
    EXPECT_EQ(got.left(in.size()), in);
    EXPECT_EQ(line.read(got.data(), got.size()), 0);
}

TEST_F(PtyPair, ReportsMissingDevicesSharingAndNonTerminals) {
    TtySerialLine line;
    EXPECT_EQ(line.open(QStringLiteral("/dev/no-such-velmar-port")),
              SerialLine::OpenStatus::NotFound);

    ASSERT_EQ(line.open(slavePath), SerialLine::OpenStatus::Opened);
    TtySerialLine second;
    // The fixture holds the slave open too, and that did not keep the first line from opening it.
    // The second is refused because of the first line's own hold on the device.
    EXPECT_EQ(second.open(slavePath), SerialLine::OpenStatus::Failed);
    EXPECT_EQ(second.lastError(), EBUSY);

    TtySerialLine notATerminal;
    // /dev/null exists and can be opened, so this is Failed and not NotFound. The line must not
    // stay open on it.
    EXPECT_EQ(notATerminal.open(QStringLiteral("/dev/null")), SerialLine::OpenStatus::Failed);
    EXPECT_FALSE(notATerminal.isOpen());
}

TEST_F(PtyPair, SaysClearlyWhatTheLineRefuses) {
    TtySerialLine line;
    ASSERT_EQ(line.open(slavePath), SerialLine::OpenStatus::Opened);
    EXPECT_FALSE(line.configure(0));
    EXPECT_TRUE(line.errorString().contains(QStringLiteral("line speed 0")));
    // A pseudo-terminal has no modem lines.
    EXPECT_FALSE(line.setRts(true));
    EXPECT_EQ(line.errorString(), QStringLiteral("the device has no RTS line"));
}

TEST_F(PtyPair, EveryCallFailsCleanlyOnAClosedLine) {
    TtySerialLine line;
    char byte = 0;
    // A closed line answers -1 to the calls that return counts, so a caller can tell it from a
    // line with nothing to read or write.
    EXPECT_EQ(line.write(&byte, 1, 10ms), -1);
    EXPECT_EQ(line.read(&byte, 1), -1);
    EXPECT_EQ(line.bytesQueued(), -1);
    EXPECT_FALSE(line.configure(115200));
    EXPECT_FALSE(line.setRts(true));
    ASSERT_EQ(line.open(slavePath), SerialLine::OpenStatus::Opened);
    line.close();
    EXPECT_FALSE(line.isOpen());
    // A line that was opened and closed answers as one that was never opened.
    EXPECT_EQ(line.write(&byte, 1, 10ms), -1);
}

TEST_F(PtyPair, AWriteThatTheFarEndDoesNotTakeEndsAtItsTimeOut) {
    TtySerialLine line;
    ASSERT_EQ(line.open(slavePath), SerialLine::OpenStatus::Opened);
    ASSERT_TRUE(line.configure(115200));
    // Far more than a pseudo-terminal buffers while nobody reads the master.
    const QByteArray big(1 << 20, 'x');
    // Of the 1,048,576 bytes some may be taken before the buffer is full. Running out of time is
    // not an error: the result is the count taken so far, from 0 up to less than the whole.
    const qint64 taken = line.write(big.constData(), big.size(), 50ms);
    EXPECT_GE(taken, 0);
    EXPECT_LT(taken, big.size());
}

} // namespace
} // namespace velmar
