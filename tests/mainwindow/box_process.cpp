// The box as a process of its own, for tests that start, kill and start it again under a running
// application. Like the real box it waits for the application's greeting and answers it; once
// asked for frames ("START_SENDING" and the channel) it sends an EngineData record every 50 ms.
// "STOP_ALL_TASKS" stops the frames until the next "START_SENDING". It reports on stdout, one word
// a line: "listening" when the application may connect, "greeted", "sending" and "stopped".
//
// Usage: box_process tcp <port>          listens on 127.0.0.1:<port>
//        box_process pty <link path>     opens a pseudo-terminal and points <link path> at it
#include "boxlink/box_link_cipher.h"
#include "support/fake_box.h"
#include "support/temporary_settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QTimer>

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
    if (arguments.size() != 3 || (arguments[1] != "tcp" && arguments[1] != "pty")) {
        std::fputs("usage: box_process tcp <port> | pty <link path>\n", stderr);
        return 2;
    }
    test::TemporarySettings settings; // the box-link key and vector at their defaults
    test::FakeBox box(boxLinkCipher());
    if (arguments[1] == "tcp") {
        if (box.listenTcp(arguments[2].toUShort()) == 0)
            return 3;
    } else {
        const QString slave = box.openPty();
        QFile::remove(arguments[2]);
        if (slave.isEmpty() || !QFile::link(slave, arguments[2]))
            return 3;
    }

    quint64 timeStampUs = 0;
    QTimer frames;
    QObject::connect(&frames, &QTimer::timeout, [&] {
        timeStampUs += 50'000;
        // EngineSpeed 2500 rpm, CoolantTemp 50 degC, ThrottlePosition 51.2 %, EngineTorque
        // -100 Nm, EngineAliveCounter 5.
        box.send(test::FakeBox::record(0x100, timeStampUs, QByteArray::fromHex("10275a80ff380500"),
                                       0x88));
    });
    QObject::connect(&box, &test::FakeBox::commandReceived, [&](const QByteArray& command) {
        if (command.startsWith("REDAVIRAVUDEDUV"))
            say("greeted");
        if (command.startsWith("START_SENDING") && !frames.isActive()) {
            say("sending");
            frames.start(50);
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
