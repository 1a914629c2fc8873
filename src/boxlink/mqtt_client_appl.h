#pragma once

#include "boxlink/mqtt_client.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace velmar {

// The one MQTT client of the process, built from the setting MQTT_SERVER_TAG by mqttMainTask.
class MqttClientAppl : public QObject {
    Q_OBJECT

public:
    explicit MqttClientAppl(QObject* parent = nullptr);

    // The process-wide holder, made on first use.
    static MqttClientAppl& client();

    // Disconnects and drops the previous client, then builds a new one from the settings and
    // connects it; unless variant is "Publish" it subscribes to the topic once connected.
    // mqttMainTaskFinished tells when the connection attempt is over.
    void mqttMainTask(const QString& variant);

    // The client of the last mqttMainTask (connected or not), or none before the first.
    MqttClient* myMqttClient() const { return _myMqttClient; }
    QString mqttTopic() const { return _mqttTopic; }
    bool isConnected() const { return _myMqttClient && _myMqttClient->isConnected(); }

signals:
    void mqttMainTaskFinished(bool connected);

private:
    QPointer<MqttClient> _myMqttClient;
    QString _mqttTopic;
};

} // namespace velmar
