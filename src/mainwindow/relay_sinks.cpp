/*
 * Checks the target's state on each send, then hands the batch over as bytes to the server or as a
 * QString to the MQTT client.
 */
#include "mainwindow/relay_sinks.h"

#include "boxlink/mqtt_client_appl.h"
#include "boxlink/relay_server.h"

namespace velmar {

void ServerRelaySink::send(const QByteArray& text) {
    if (_server.running())
        _server.broadCast(text);
}

void MqttRelaySink::send(const QByteArray& text) {
    if (_holder.isConnected())
        _holder.myMqttClient()->publish(QString::fromUtf8(text));
}

} // namespace velmar
