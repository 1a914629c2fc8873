/*
 * Replaces the process's MQTT client on request: it reads the broker settings, connects and relays
 * the outcome. Subscribing happens on success, before the outcome is passed on.
 */
#include "boxlink/mqtt_client_appl.h"

#include "boxlink/mqtt_keys.h"
#include "boxlink/mqtt_server_tag.h"

#include <QCoreApplication>

namespace velmar {

MqttClientAppl::MqttClientAppl(QObject* parent) : QObject(parent) {}

MqttClientAppl& MqttClientAppl::client() {
    static auto* holder = new MqttClientAppl(QCoreApplication::instance());
    return *holder;
}

void MqttClientAppl::mqttMainTask(const QString& variant) {
    // The QPointer becomes null by itself here, and deleting null before the first run does
    // nothing.
    delete _myMqttClient; // its destructor disconnects it
    const MqttBrokerSettings broker = MqttServerTag::read();
    _mqttTopic = broker.topic;
    auto* newClient = new MqttClient(broker, this);
    _myMqttClient = newClient;
    const bool subscribes = variant != QLatin1String(MQTT_VARIANT_PUBLISH);
    connect(newClient, &MqttClient::connectFinished, this, [this, newClient, subscribes](bool ok) {
        if (ok && subscribes)
            newClient->subscribe();
        emit mqttMainTaskFinished(ok);
    });
    newClient->connectToBroker();
}

} // namespace velmar
