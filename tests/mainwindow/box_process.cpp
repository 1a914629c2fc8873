// The box as a process of its own, for tests that start, kill and start it again under a running
// application. Like the real box it waits for the application's greeting and answers it; once
// asked for frames ("START_SENDING" and the channel) it sends an EngineData record every 50 ms, or
// as many a second as asked for, in batches every 10 ms (a loaded bus). "STOP_ALL_TASKS" stops the
// frames until the next "START_SENDING". It reports on stdout, one word a line: "listening" when
// the application may connect, "greeted", "sending" and "stopped".
//
// Usage: box_process tcp [<address>:]<port> [frames a second] [steady]   listens on <address>
//                                                    (127.0.0.1 by default) and <port>
//        box_process pty <link path> [frames a second] [steady]   opens a pseudo-terminal and
//                                                    points <link path> at it
// With "steady" each frame's time stamp is the moment it is due on the system's steady clock
// (CLOCK_MONOTONIC, in microseconds), and each batch holds every frame due by then, however late
// the batch comes: the rate holds on a loaded machine, and a process of the same machine tells
// from a frame's time stamp how long after it left it arrives.
#include "boxlink/box_link_cipher.h"
#include "support/fake_box.h"
#include "support/temporary_settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace velmar;

namespace {

void say(const char* word) {
    QTextStream(stdout) << word << Qt::endl;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const bool steady = arguments.size() == 5 && arguments[4] == "steady";
    const int framesPerSecond = arguments.size() >= 4 ? arguments[3].toInt() : 20;
    if (arguments.size() < 3 || arguments.size() > 5 || (arguments.size() == 5 && !steady) ||
        (arguments[1] != "tcp" && arguments[1] != "pty") || framesPerSecond <= 0) {
        std::fputs("usage: box_process tcp <port> | pty <link path> [frames a second [steady]]\n",
                   stderr);
        return 2;
    }
    // One tick every 50 ms for the default rate, else every 10 ms with a batch of frames.
    const int tickMs = framesPerSecond <= 20 ? 1000 / framesPerSecond : 10;
    const int framesPerTick = std::max(1, framesPerSecond * tickMs / 1000);
    test::TemporarySettings settings; // the box-link key and vector at their defaults
    test::FakeBox box(boxLinkCipher());
    if (arguments[1] == "tcp") {
        // Another address of the loopback network lets two boxes take the box's port at once.
        const QStringList where = arguments[2].split(u':');
        const QHostAddress address(where.size() == 2 ? where[0] : QStringLiteral("127.0.0.1"));
        if (box.listenTcp(where.last().toUShort(), address) == 0)
            return 3;
    } else {
        const QString slave = box.openPty();
        QFile::remove(arguments[2]);
        if (slave.isEmpty() || !QFile::link(slave, arguments[2]))
            return 3;
    }

    // EngineSpeed 2500 rpm, CoolantTemp 50 degC, ThrottlePosition 51.2 %, EngineTorque -100 Nm,
    // EngineAliveCounter 5.
    const auto send = [&box](quint64 timeStampUs) {
        box.send(test::FakeBox::record(0x100, timeStampUs, QByteArray::fromHex("10275a80ff380500"),
                                       0x88));
    };
    const auto steadyMicros = [] {
        return quint64(std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count());
    };
    quint64 timeStampUs = 0;
    quint64 framesSent = 0;
    quint64 firstDueUs = 0; // steady: when the frames began, on the steady clock
    QTimer frames;
    QObject::connect(&frames, &QTimer::timeout, [&] {
        if (!steady) {
            for (int i = 0; i < framesPerTick; ++i) {
                timeStampUs += 1'000'000 / framesPerSecond;
                send(timeStampUs);
            }
            return;
        }
        const auto due = [&] {
            return firstDueUs + framesSent * 1'000'000 / quint64(framesPerSecond);
        };
        for (const quint64 now = steadyMicros(); due() <= now; ++framesSent)
            send(due());
    });
    QObject::connect(&box, &test::FakeBox::commandReceived, [&](const QByteArray& command) {
        if (command.startsWith("REDAVIRAVUDEDUV"))
            say("greeted");
        if (command.startsWith("START_SENDING") && !frames.isActive()) {
            say("sending");
            firstDueUs = steadyMicros();
            framesSent = 0;
            frames.start(tickMs);
        }
        // An import stops the box; the next greeting's answer then comes before any frame.
        if (command.startsWith("STOP_ALL_TASKS")) {
            say("stopped");
            frames.stop();
        }
    });
    say("listening");
    return QCoreApplication::exec();
}
