/*
 * Hands a relay consumer the payloads of the process's MQTT client, waiting for the holder's main
 * task to report its outcome before it hooks up the client's own signals.
 */
#include "cards/mqtt_relay_subscriber.h"

#include "boxlink/mqtt_client_appl.h"

namespace velmar {

void MqttRelaySubscriber::subscribe(const QString& variant, QObject* receiver,
                                    std::function<void(const QByteArray&)> onPayload,
                                    std::function<void()> onLost) {
    // Connected before the task starts, so that no outcome is missed.
    QObject::connect(
        &_holder, &MqttClientAppl::mqttMainTaskFinished, receiver,
        [this, receiver, onPayload = std::move(onPayload),
         onLost = std::move(onLost)](bool connected) {
            MqttClient* client = _holder.myMqttClient();
            // A failed outcome ends here without calling onLost, and the single-shot connection is
            // used up either way, so another attempt needs another subscribe().
            if (!connected || !client)
                return;
            QObject::connect(client, &MqttClient::messageReceived, receiver, onPayload);
            if (onLost)
                QObject::connect(client, &MqttClient::disconnected, receiver, onLost);
        },
        Qt::SingleShotConnection);
    _holder.mqttMainTask(variant);
}

} // namespace velmar
