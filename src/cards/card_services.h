#pragma once

#include "cards/card_layout.h"
#include "shell/timer_source.h"

#include <QByteArray>
#include <QDate>
#include <QMetaObject>
#include <QString>

#include <functional>

class QObject;

namespace velmar {

// What the cards use of the box port: the input byte stream, taken once, and the write of one
// text command (framed and enciphered by the port).
class BoxPortLink {
public:
    virtual ~BoxPortLink() = default;
    // True once the input has been handed out; the cards take it only while it is false.
    virtual bool listening() const = 0;
    // Binds `onChunk` (run in `receiver`'s thread and life) to every received chunk, also of
    // links the port makes later.
    virtual QMetaObject::Connection takeInput(QObject* receiver,
                                              std::function<void(const QByteArray&)> onChunk) = 0;
    // Whether the command was handed to an open link.
    virtual bool write(const QString& command) = 0;
};

// The MQTT subscriber of a relay: starts the process's client for `variant` and, once it is
// connected, hands over the payload of the first message of every update. Nothing is handed over
// when the client does not connect. `onLost` runs when the connected client loses the broker.
class MqttRelaySource {
public:
    virtual ~MqttRelaySource() = default;
    virtual void subscribe(const QString& variant, QObject* receiver,
                           std::function<void(const QByteArray&)> onPayload,
                           std::function<void()> onLost) = 0;
};

// The seed/key step of the diagnostics: computes the key for `seed` with the user's library and
// sends it to the box, then runs `done`; a failure it reports itself, and `done` does not run.
class SeedKeyRunner {
public:
    virtual ~SeedKeyRunner() = default;
    virtual void runDll(const QByteArray& seed, const QString& libraryPath, const QString& option,
                        const QString& level, std::function<void()> done) = 0;
};

// Everything the receive side of the cards reaches outside itself. Each may be left empty: no box
// port (a relay subscriber, or no link yet), no MQTT, no seed/key helper.
struct CardServices {
    BoxPortLink* boxPort = nullptr;
    MqttRelaySource* mqtt = nullptr;
    SeedKeyRunner* seedKey = nullptr;
    // The value tables of the selected database.
    SignalValueTablesLoader loadSignalComments;
    // The application-wide "box silent" flag, set by the watchdog.
    bool* boxSilent = nullptr;
    // The local time (the date of relayed frames), the one-second tick and the relay
    // connection's timeout. Tests that call onSecondTick() themselves give a source they never
    // advance.
    TimerSource* timers = &TimerSource::system();
};

} // namespace velmar
