// The main page state's relays: the local relay server and the MQTT connection.

#include "mainwindow/my_home_page_state.h"

#include "boxlink/mqtt_client.h"
#include "boxlink/mqtt_client_appl.h"
#include "boxlink/mqtt_keys.h"
#include "boxlink/relay_server.h"
#include "mainwindow/home_page_keys.h"
#include "mainwindow/home_page_prefs.h"

#include <QDebug>

namespace velmar {

using namespace home_prefs;

namespace {
// As long as the subscriber's notice of a lost broker.
constexpr int PUBLISHER_NOTICE_MS = 10000;
} // namespace

void MyHomePageState::initServer() {
    _relayServer = new Server(this);
    if (!_relayServer->start())
        console(QStringLiteral("The local relay server did not start: ") +
                _relayServer->errorString());
}

void MyHomePageState::startMqtt() {
    if (_mqttEnabled)
        reportRefusedMqtt();
    if (_mqttEnabled && _mqttVariant == QLatin1String(home_keys::PUBLISH)) {
        MqttClientAppl& appl = MqttClientAppl::client();
        connect(
            &appl, &MqttClientAppl::mqttMainTaskFinished, this,
            [this, &appl](bool connected) {
                if (!connected || !appl.myMqttClient())
                    return;
                _mqttConnection = appl.myMqttClient();
                watchPublisher(*_mqttConnection);
                _mqttConnection->publish(key(MQTT_GREETING));
            },
            Qt::SingleShotConnection);
        appl.mqttMainTask(_mqttVariant);
    } else if (isRelaySubscriber() && _env.isShown()) {
        emit rebuildRequested();
    }
}

void MyHomePageState::reportRefusedMqtt() {
    // Publisher and subscriber alike: a refused or failed connection is shown with its reason.
    MqttClientAppl& appl = MqttClientAppl::client();
    connect(&appl, &MqttClientAppl::mqttMainTaskFinished, this, [this, &appl](bool connected) {
        if (connected || _disposed)
            return;
        const MqttClient* client = appl.myMqttClient();
        const QString reason = client ? client->failureReason() : QString();
        // A password switches to TLS, which a plain broker drops without a word: say it was tried.
        const QString tls = client && client->usesTls()
                                ? QStringLiteral(" (over TLS, as a user name and password are set)")
                                : QString();
        emit errorBannerRequested(QStringLiteral("MQTT connection failed: ") +
                                  (reason.isEmpty() ? QStringLiteral("unknown error") : reason) +
                                  tls);
    });
}

void MyHomePageState::watchPublisher(MqttClient& client) {
    // The publisher is not reconnected and drops what the broker does not take: without a word
    // the relay would just fall silent.
    const auto notice = [this](const QString& text) {
        if (_disposed)
            return;
        qWarning().noquote() << text;
        emit toastRequested(text, PUBLISHER_NOTICE_MS);
    };
    connect(&client, &MqttClient::disconnected, this, [notice] {
        notice(QStringLiteral(
            "The connection to the MQTT broker is lost; no more data is published."));
    });
    connect(&client, &MqttClient::publishingDropped, this, [notice] {
        notice(QStringLiteral("The MQTT broker does not take the published data; data is "
                              "dropped until it does."));
    });
}

bool MyHomePageState::isRelaySubscriber() const {
    return (_mqttEnabled && _mqttVariant != QLatin1String(home_keys::PUBLISH)) ||
           (_localServerEnabled && _localServerVariant != QLatin1String(home_keys::PUBLISH));
}

} // namespace velmar
