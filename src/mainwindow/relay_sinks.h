#pragma once

#include "mainwindow/relay_batch.h"

namespace velmar {

class MqttClientAppl;
class Server;

// The local relay server as a relay sink: the text goes to every client while the server runs.
class ServerRelaySink : public RelaySink {
public:
    explicit ServerRelaySink(Server& server) : _server(server) {}
    void send(const QByteArray& text) override;

private:
    Server& _server;
};

// The MQTT broker as a relay sink (fncAddWriteToCloud): the text is published on the client's
// topic while the process's client exists and is connected. Nothing is retried.
class MqttRelaySink : public RelaySink {
public:
    explicit MqttRelaySink(MqttClientAppl& holder) : _holder(holder) {}
    void send(const QByteArray& text) override;

private:
    MqttClientAppl& _holder;
};

} // namespace velmar
