/*
 * Drives ApplPort against a FakeBox, over a loopback TCP connection (type 1) and over a
 * pseudo-terminal (type 0). Commands go from the send operations through the port to the box,
 * which shows them deciphered and as raw bytes; records go the other way and come out as
 * inputReceived signals once inputStream() was called. The stored preferences decide between the
 * automatic connection and the dialog, which the fake context answers while it counts dialogs and
 * collects toasts. Pauses go to RecordedDelays in the tests that set it, so their completions come
 * only when the test calls run().
 */
#include "boxlink/appl_port.h"
#include "boxlink/box_link_cipher.h"
#include "boxlink/box_link_keys.h"
#include "boxlink/can_message_handler.h"
#include "boxlink/com_port_detection.h"
#include "boxlink/command_frame.h"
#include "boxlink/connect_to_client.h"
#include "boxlink/send_operations.h"
#include "boxlink/serial_port_win.h"
#include "recording_serial_line.h"
#include "support/fake_box.h"
#include "support/fake_box_context.h"
#include "support/temporary_settings.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <sys/ioctl.h>

namespace velmar {
namespace {

using namespace std::chrono_literals;
using test::FakeBox;
using test::FakeBoxLinkContext;

// Records the pauses instead of waiting; run() ends them.
struct RecordedDelays : TimerSource {
    // The receiver object is ignored, so a callback is kept even when its receiver goes. Whatever
    // the callback captured must live until run().
    void singleShot(std::chrono::milliseconds ms, QObject*,
                    std::function<void()> callback) override {
        durations.append(int(ms.count()));
        pending.append(std::move(callback));
    }
    // A fixed time, so that nothing that asks this source depends on the clock of the machine.
    QDateTime now() const override { return QDateTime(QDate(2026, 12, 14), QTime(12, 0)); }
    void run() {
        // The list is emptied before the first callback runs: a callback that asks for another
        // pause then appends to the fresh list, not to the one being walked, and its pause waits
        // for the next run().
        auto callbacks = std::move(pending);
        pending.clear();
        for (auto& callback : callbacks)
            callback();
    }
    // Grows over the whole test, as run() clears only the pending callbacks: two long frames leave
    // {200, 200} here also after run().
    QList<int> durations;
    QList<std::function<void()>> pending;
};

class ApplPortTest : public ::testing::Test {
protected:
    // Gathers what the port delivered (`input` spies on inputReceived) into `arrived` until it
    // holds `size` bytes; false when it does not within 5 s.
    static bool waitForInput(const QSignalSpy& input, qsizetype size, QByteArray& arrived) {
        // The spy keeps the signals it has seen, so each poll gathers them anew from the first;
        // appending to the earlier result would double the bytes. The input may come split at
        // other places than it was sent, hence the count of bytes and not of signals. Bytes beyond
        // `size` stay in `arrived`, where the caller's comparison shows them.
        return QTest::qWaitFor(
            [&] {
                arrived.clear();
                for (const auto& chunk : input)
                    arrived.append(chunk.at(0).toByteArray());
                return arrived.size() >= size;
            },
            5000);
    }

    // Declared first, so it is built before the other members and destroyed after them.
    test::TemporarySettings settings;
    FakeBoxLinkContext context;
    FakeBox box{boxLinkCipher()};
    RecordedDelays delays;
};

// ---- TCP ----

class ApplPortOverTcp : public ApplPortTest {
protected:
    void SetUp() override {
        boxPort = box.listenTcp();
        ASSERT_NE(boxPort, 0);
        // Stands for the user's choice in the address dialog: it connects to the port on which
        // this test's box listens, whatever port the ApplPort itself would use.
        context.ipAnswer = [this](auto done) {
            connectToClient(
                QStringLiteral("127.0.0.1"), nullptr, [done](QTcpSocket* socket) { done(socket); },
                boxPort);
        };
    }
    void connectPort(ApplPort& port) {
        // The spy exists before connect(), and its count is looked at before waiting: the signal
        // may come while connect() still runs, and wait() alone would then wait for a second one.
        // Each call has a spy of its own, so a reconnection is not taken for finished because of
        // the first.
        QSignalSpy finished(&port, &ApplPort::connectFinished);
        port.connect();
        ASSERT_TRUE(finished.count() > 0 || finished.wait(5000));
    }
    quint16 boxPort = 0;
};

TEST_F(ApplPortOverTcp, SendsTheEncipheredFrameToTheBoxAndDeliversItsRecords) {
    ApplPort port(context, 1);
    port.setTimerSource(delays);
    connectPort(port);
    ASSERT_TRUE(port.isOpen());
    EXPECT_EQ(context.ipDialogs, 1);

    bool completed = false;
    EXPECT_TRUE(sendMessageWithSocket(QStringLiteral("RESET_COMMAND"), &port,
                                      [&](bool sent) { completed = sent; }));
    // No event loop ran since the call, so over TCP the completion comes before
    // sendMessageWithSocket returns.
    EXPECT_TRUE(completed);
    ASSERT_TRUE(box.waitForCommands(1));
    EXPECT_EQ(box.frames().at(0).size(), 52);
    EXPECT_EQ(box.commands().at(0), QByteArray("RESET_COMMAND"));
    EXPECT_EQ(box.received(), buildCommandFrame(QByteArray("RESET_COMMAND"),
                                                &CanMessageHandler::getEncryptedBuffer));

    // No pause on TCP, even for a long frame.
    EXPECT_TRUE(sendListWithSocket(QByteArray(61, '\x01'), &port));
    EXPECT_TRUE(delays.durations.isEmpty());
    ASSERT_TRUE(box.waitForCommands(2));
    EXPECT_EQ(box.commands().at(1), QByteArray(61, '\x01'));

    ASSERT_TRUE(port.inputStream());
    EXPECT_TRUE(port.listening());
    // Spied before the box sends, so that the first chunk is counted too.
    QSignalSpy input(&port, &ApplPort::inputReceived);
    const QByteArray records =
        FakeBox::record(0x123, 42, "ABCDEFGH") + FakeBox::record(0x7FF, 43, "12345678");
    box.send(records);
    QByteArray arrived;
    ASSERT_TRUE(waitForInput(input, records.size(), arrived));
    EXPECT_EQ(arrived, records);
}

TEST_F(ApplPortOverTcp, AutomaticConnectionUsesTheStoredAddress) {
    PrefService::setBool(keys::autoconnectBo, true);
    PrefService::setString(keys::VALIDE_IP_PREF_TAG, QStringLiteral("127.0.0.1"));
    ApplPort port(context, 1);
    // The automatic path does not go through the dialog's answer, so the port must be told where
    // this test's box listens.
    port.setBoxTcpPort(boxPort);
    connectPort(port);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(context.ipDialogs, 0);
    EXPECT_EQ(context.toasts, QStringList{"connected to VelmarBox 127.0.0.1"});
}

TEST_F(ApplPortOverTcp, AFailedAutomaticConnectionSaysSoAndFallsBackToTheDialogNextTime) {
    // Port 0 lets the system choose a free port. Once the server is closed nobody listens there,
    // so the connection fails.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 nobody = closed.serverPort();
    closed.close();

    PrefService::setBool(keys::autoconnectBo, true);
    PrefService::setString(keys::VALIDE_IP_PREF_TAG, QStringLiteral("127.0.0.1"));
    ApplPort port(context, 1);
    port.setBoxTcpPort(nobody);
    connectPort(port);
    EXPECT_FALSE(port.hasLink());
    EXPECT_EQ(context.toasts, QStringList{"VelmarBox 127.0.0.1 not available"});
    // The failure switches the stored preference off; that is why the second connect below asks
    // the dialog although the test changes no setting in between.
    EXPECT_EQ(PrefService::getBool(keys::autoconnectBo), false);
    EXPECT_FALSE(port.write(QStringLiteral("RESET_COMMAND")));
    EXPECT_FALSE(port.inputStream());

    connectPort(port);
    EXPECT_EQ(context.ipDialogs, 1);
    EXPECT_TRUE(port.isOpen());
}

TEST_F(ApplPortOverTcp, AnInvalidStoredAddressShowsTheDialog) {
    PrefService::setBool(keys::autoconnectBo, true);
    // The last part, 256, is beyond the 255 that an IPv4 address allows, so the port must not try
    // it although the automatic connection is on.
    PrefService::setString(keys::VALIDE_IP_PREF_TAG, QStringLiteral("192.168.4.256"));
    ApplPort port(context, 1);
    connectPort(port);
    EXPECT_EQ(context.ipDialogs, 1);
}

TEST_F(ApplPortOverTcp, ReconnectingKeepsTheInputFlowing) {
    ApplPort port(context, 1);
    connectPort(port);
    // Called once only: the input of the second link must flow without another call.
    ASSERT_TRUE(port.inputStream());
    QSignalSpy input(&port, &ApplPort::inputReceived);

    connectPort(port);
    ASSERT_TRUE(test::waitUntil([&] { return port.isOpen(); }));
    // A command through the new link arrives once the box has taken the connection.
    const qsizetype commandsBefore = box.commands().size();
    ASSERT_TRUE(port.write(QStringLiteral("MARK")));
    ASSERT_TRUE(box.waitForCommands(int(commandsBefore) + 1));
    ASSERT_EQ(box.commands().last(), QByteArray("MARK"));
    box.send(FakeBox::record(1, 1, {}));
    ASSERT_TRUE(input.wait(5000));
}

TEST_F(ApplPortOverTcp, AClosedPortReportsFailureAndSendsNothing) {
    ApplPort port(context, 1);
    connectPort(port);
    port.close();
    // Starts as true, so that the false expected below proves that the callback was called.
    bool reported = true;
    EXPECT_FALSE(sendMessageWithSocket(QStringLiteral("RESET_COMMAND"), &port,
                                       [&](bool sent) { reported = sent; }));
    EXPECT_FALSE(reported);
    // setrts does nothing on TCP and completes at once.
    bool pulsed = false;
    port.setrts([&] { pulsed = true; });
    EXPECT_TRUE(pulsed);
    // Linked again, the first command the box receives is the next one written.
    connectPort(port);
    ASSERT_TRUE(port.write(QStringLiteral("LATER")));
    ASSERT_TRUE(box.waitForCommands(1));
    // The whole list is compared: had the closed port kept RESET_COMMAND for later, it would stand
    // before LATER.
    EXPECT_EQ(box.commands(), QList<QByteArray>{"LATER"});
}

// The bytes of `socket` that the system holds, not yet read by the socket.
qint64 unreadInSystem(const QTcpSocket& socket) {
    int count = 0;
    // The -1 of a failed call cannot pass for an empty buffer, and keeps the sum in the test's
    // wait from matching.
    return ::ioctl(int(socket.socketDescriptor()), FIONREAD, &count) == 0 ? count : -1;
}

TEST_F(ApplPortOverTcp, HoldsABoundedPartOfWhatNobodyTakesAndDeliversItAllOnceTaken) {
    ApplPort port(context, 1);
    connectPort(port);
    ASSERT_TRUE(port.isOpen());
    QTcpSocket& socket = *port.socket();
    // A box that runs already streams at once on a new link, before anybody takes the input (a
    // page without a database takes none).
    QByteArray stream;
    // The stream exceeds the port's limit by more than 64 KiB, so a socket that stops at the limit
    // leaves a rest in the system's buffer. The remainder keeps the identifiers within 0 to 0x7FF,
    // and the counter as data makes lost or swapped records visible.
    for (quint64 i = 0; stream.size() <= ApplPort::MaximumUnreadBytes + 64 * 1024; ++i)
        stream += FakeBox::record(quint32(i % 0x800), i, QByteArray::number(i));
    box.send(stream);
    // Every byte reached the port's end of the link, and the socket read what it reads of it.
    ASSERT_TRUE(test::waitUntil([&] {
        const qint64 unread = unreadInSystem(socket);
        // The sum alone would also match while the bytes all lie in the system and the socket has
        // read none. So the wait goes on until the system holds nothing or the socket has reached
        // its limit; the exact check after it then tells a socket that read too much from one that
        // stopped.
        return socket.bytesAvailable() + unread == stream.size() &&
               (unread == 0 || socket.bytesAvailable() >= ApplPort::MaximumUnreadBytes);
    }));
    EXPECT_EQ(socket.bytesAvailable(), ApplPort::MaximumUnreadBytes);

    QSignalSpy input(&port, &ApplPort::inputReceived);
    ASSERT_TRUE(port.inputStream());
    QByteArray arrived;
    ASSERT_TRUE(waitForInput(input, stream.size(), arrived));
    // Compared inside EXPECT_TRUE, so a failure prints the message and not the whole stream.
    EXPECT_TRUE(arrived == stream) << "the stream arrives whole and in order";
    EXPECT_EQ(socket.bytesAvailable(), 0);
}

TEST_F(ApplPortTest, SendOperationsWithoutAPortOrLinkReportFailure) {
    bool reported = true;
    EXPECT_FALSE(sendMessageWithSocket(QStringLiteral("RESET_COMMAND"), nullptr,
                                       [&](bool sent) { reported = sent; }));
    EXPECT_FALSE(reported);
    EXPECT_FALSE(sendListWithSocket(QByteArray(3, 'x'), nullptr));

    // Both kinds, serial (0) and TCP (1), refuse to send or listen before the first connect, and
    // close() must be possible then too.
    for (int type : {0, 1}) {
        ApplPort neverOpened(context, type);
        neverOpened.setTimerSource(delays);
        EXPECT_FALSE(neverOpened.hasLink());
        EXPECT_FALSE(sendListWithSocket(QByteArray(3, 'x'), &neverOpened));
        EXPECT_FALSE(neverOpened.inputStream());
        neverOpened.close();
    }
    // Only a connection attempt tells the user something; sending without a link fails silently.
    EXPECT_TRUE(context.toasts.isEmpty());
}

// ---- serial ----

class ApplPortOverSerial : public ApplPortTest {
protected:
    void SetUp() override {
        ptyPath = box.openPty();
        ASSERT_FALSE(ptyPath.isEmpty());
        PrefService::setBool(keys::autoconnectBo, true);
        // With the automatic connection on, the port opens this path without showing the dialog.
        PrefService::setString(keys::SERIAL_PORT, ptyPath);
    }
    // The line factory is static, shared by all ports of the process; without this reset the
    // recording factory of one test would serve the next.
    void TearDown() override { SerialPortWin::setLineFactory({}); }

    std::unique_ptr<ApplPort> connectedPort() {
        auto port = std::make_unique<ApplPort>(context, 0);
        port->setTimerSource(delays);
        port->setReaderPollInterval(5ms);
        // An empty list keeps the devices of the machine out of the test.
        port->setSerialDetection([] { return QList<USB_INFO>{}; });
        QSignalSpy finished(port.get(), &ApplPort::connectFinished);
        port->connect();
        // Unlike TCP, the serial connection is finished when connect() returns, also when the port
        // could not be opened, so no wait is needed.
        EXPECT_EQ(finished.count(), 1);
        return port;
    }
    QString ptyPath;
};

TEST_F(ApplPortOverSerial, SendsFramesToThePseudoTerminalWithThePauseAfterLongOnes) {
    auto port = connectedPort();
    ASSERT_TRUE(port->isOpen()) << context.toasts.join(", ").toStdString();
    EXPECT_EQ(port->serialPort()->baudRate(), 2'000'000); // not among the detected devices

    int completions = 0;
    EXPECT_TRUE(sendMessageWithSocket(QStringLiteral("RESET_COMMAND"), port.get(),
                                      [&](bool sent) { completions += sent; }));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(delays.durations.isEmpty());
    ASSERT_TRUE(box.waitForCommands(1));
    EXPECT_EQ(box.frames().at(0).size(), 52);
    EXPECT_EQ(box.received(), buildCommandFrame(QByteArray("RESET_COMMAND"),
                                                &CanMessageHandler::getEncryptedBuffer));

    // 44 and 60 bytes go back to back; 45 and 61 wait 200 ms before completing.
    for (int length : {44, 45, 60, 61})
        EXPECT_TRUE(sendListWithSocket(QByteArray(length, char(length)), port.get(),
                                       [&](bool sent) { completions += sent; }));
    EXPECT_EQ(delays.durations, (QList<int>{200, 200}));
    // The first command, then the frames of 44 and 60 bytes; those of 45 and 61 bytes complete in
    // run(), which makes 5.
    EXPECT_EQ(completions, 3);
    delays.run();
    EXPECT_EQ(completions, 5);
    ASSERT_TRUE(box.waitForCommands(5));
    // Index 0 is RESET_COMMAND, so the frames of 44, 45, 60 and 61 bytes are at 1 to 4. Each is
    // filled with its own length as byte value, which shows a swapped order.
    EXPECT_EQ(box.commands().at(2), QByteArray(45, char(45)));
    EXPECT_EQ(box.commands().at(4), QByteArray(61, char(61)));
}

TEST_F(ApplPortOverSerial, RecordsFromTheBoxArriveOnTheInputStream) {
    auto port = connectedPort();
    ASSERT_TRUE(port->inputStream());
    QSignalSpy input(port.get(), &ApplPort::inputReceived);
    QByteArray records;
    for (quint32 id = 0; id < 20; ++id)
        records.append(FakeBox::record(id, id * 100, QByteArray(8, char(id))));
    box.send(records);
    QByteArray arrived;
    ASSERT_TRUE(waitForInput(input, records.size(), arrived));
    EXPECT_EQ(arrived, records);
    // The reader gathers bytes before it hands them on: no chunk, the last one included, may be
    // shorter than 84 bytes.
    for (const auto& chunk : input)
        EXPECT_GE(chunk.at(0).toByteArray().size(), 84);
}

TEST_F(ApplPortOverSerial, APulledCableEndsTheLinkWithTheLinesError) {
    test::RecordingSerialLine* line = nullptr;
    // Must come before connectedPort(), as the line is made when the port opens and `line` is null
    // until then.
    test::recordRealSerialLines(line);
    // A path of its own in the process-wide map, so the recording line is used.
    PrefService::setString(keys::SERIAL_PORT, QStringLiteral("/dev/./pts/") + ptyPath.mid(9));
    // mid(9) cuts off "/dev/pts/": "/dev/pts/7" becomes "/dev/./pts/7", the same terminal under
    // another key.
    auto port = connectedPort();
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(port->inputStream());
    QSignalSpy failed(port.get(), &ApplPort::inputFailed);
    QSignalSpy lost(port.get(), &ApplPort::linkLost);
    line->failReads = true;
    ASSERT_TRUE(lost.wait(30'000));
    // Checked without a wait of its own: the error must have been told by the time the wait for
    // linkLost ends, and once only.
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("Input/output error"));
    EXPECT_FALSE(port->hasLink());
    EXPECT_FALSE(port->write(QStringLiteral("x")));
}

TEST_F(ApplPortOverSerial, PulsesRtsOnTheTtyAndStopsTheReaderBeforeClosing) {
    test::RecordingSerialLine* line = nullptr;
    test::recordRealSerialLines(line);
    // A path that no earlier test put in the process-wide map, so the recording line is used.
    PrefService::setString(keys::SERIAL_PORT, QStringLiteral("/dev/pts/../pts/") + ptyPath.mid(9));
    auto port = connectedPort();
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(port->isOpen());

    bool pulsed = false;
    port->setrts([&] { pulsed = true; });
    // RTS goes on within the call; the 20 ms pause lies before "rts off" and the callback, which
    // both wait for run().
    EXPECT_EQ(line->calls.last(), QStringLiteral("rts on"));
    EXPECT_EQ(delays.durations, QList<int>{20});
    EXPECT_FALSE(pulsed);
    delays.run();
    EXPECT_TRUE(pulsed);
    EXPECT_EQ(line->calls.last(), QStringLiteral("rts off"));

    ASSERT_TRUE(port->inputStream());
    port->close();
    // The reader was started just before, yet nothing is recorded on the line after its close.
    EXPECT_EQ(line->calls.last(), QStringLiteral("close"));
    EXPECT_FALSE(port->isOpen());
    EXPECT_FALSE(sendMessageWithSocket(QStringLiteral("RESET_COMMAND"), port.get()));
}

TEST_F(ApplPortOverSerial, ReconnectingToAnotherPortClosesTheFirstAndKeepsTheInputFlowing) {
    auto port = connectedPort();
    ASSERT_TRUE(port->inputStream());
    QSignalSpy input(port.get(), &ApplPort::inputReceived);
    // Held here so that the replaced port can still be asked whether it was closed.
    auto first = port->serialPort();

    FakeBox secondBox{boxLinkCipher()};
    PrefService::setString(keys::SERIAL_PORT, secondBox.openPty());
    QSignalSpy finished(port.get(), &ApplPort::connectFinished);
    port->connect();
    ASSERT_TRUE(port->isOpen());
    EXPECT_NE(port->serialPort(), first);
    EXPECT_FALSE(first->opened());

    secondBox.send(FakeBox::record(0x42, 1, "reconnected"));
    ASSERT_TRUE(input.wait(5000));
    // The first box sent nothing, so the first chunk must be the second box's record, arriving
    // without another call of inputStream().
    EXPECT_EQ(input.at(0).at(0).toByteArray(), FakeBox::record(0x42, 1, "reconnected"));
}

TEST_F(ApplPortOverSerial, AMissingStoredPortSaysItCannotOpenAndWritesFail) {
    PrefService::setString(keys::SERIAL_PORT, QStringLiteral("ttyVELMAR_GONE"));
    auto port = connectedPort();
    EXPECT_EQ(context.toasts, QStringList{"can't open the serial communication"});
    // A port that did not open is no link: the page offers the connection again.
    EXPECT_FALSE(port->hasLink());
    EXPECT_FALSE(port->isOpen());
    bool reported = true;
    EXPECT_FALSE(
        sendListWithSocket(QByteArray(61, 'x'), port.get(), [&](bool sent) { reported = sent; }));
    // The long frame still waits its pause.
    EXPECT_EQ(delays.durations, QList<int>{200});
    delays.run();
    // The result is held back with the pause: `reported` turns false only in run(), although the
    // write had failed at once.
    EXPECT_FALSE(reported);
}

TEST_F(ApplPortOverSerial, TheDialogPathOffersKnownBridgesAndReportsADismissal) {
    PrefService::setBool(keys::autoconnectBo, false);
    auto port = std::make_unique<ApplPort>(context, 0);
    port->setSerialDetection([] {
        return QList<USB_INFO>{{"ttyUSB3", "0403", "6015"}, {"ttyUSB4", "2341", "0043"}};
    });
    port->connect();
    // Of the two detected devices only the one with the ids 0403 and 6015 is offered.
    EXPECT_EQ(context.offeredPorts, QStringList{"ttyUSB3"});
    EXPECT_EQ(context.toasts, QStringList{"can't open the serial communication"});
    EXPECT_FALSE(port->hasLink());

    context.toasts.clear();
    context.serialAnswer = SerialPortDialogResult::Cancelled;
    port->connect();
    // A dismissed dialog is the user's own choice and brings no toast, unlike a port that fails to
    // open.
    EXPECT_TRUE(context.toasts.isEmpty());
    EXPECT_FALSE(port->hasLink());

    // Detection is asked again at each connect. With no known bridge among the devices, the toast
    // names the missing box and not a failed opening.
    port->setSerialDetection([] { return QList<USB_INFO>{{"ttyUSB4", "2341", "0043"}}; });
    port->connect();
    EXPECT_EQ(context.toasts, QStringList{"no velmarBox is detected"});
}

} // namespace
} // namespace velmar
