#pragma once

#include "boxlink/mqtt_server_tag.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

struct mosquitto;
struct mosquitto_message;

namespace velmar {

// The payload of a published text: each UTF-16 code unit up to 255 as one byte, any other as two
// bytes, low byte first.
QByteArray mqttPayload(const QString& text);

// A fresh client identifier: 10 characters, a random count (0 to 10) of letters of both cases,
// the rest decimal digits, shuffled.
QString mqttClientIdentifier();

// One MQTT 3.1 ("MQIsdp", level 3) connection through libmosquitto: keep-alive 120 s, no clean
// session, no will, login and TLS (system trust store) exactly when user and password are both
// set. libmosquitto's network thread only posts its events to this object, whose signals are
// emitted on the thread the object lives in (the user-interface thread). A lost connection is not
// re-established.
//
// libmosquitto holds every published message until the broker has acknowledged it. A broker that
// stops answering would let that queue grow without bound: while more than queueLimit() bytes
// wait, publish() drops the text instead, and publishingDropped() tells when dropping begins.
class MqttClient : public QObject {
    Q_OBJECT

public:
    static constexpr int KEEP_ALIVE_SECONDS = 120;
    // Gives up when the broker neither accepts nor refuses within this time. A failed TLS
    // handshake ends the attempt at once.
    static constexpr std::chrono::milliseconds CONNECT_TIMEOUT{15000};
    static constexpr qint64 DEFAULT_QUEUE_LIMIT = 16 * 1024 * 1024;

    explicit MqttClient(MqttBrokerSettings broker, QObject* parent = nullptr);
    // Disconnects; the network thread ends in the background, so that a broker that does not
    // answer never blocks the caller.
    ~MqttClient() override;

    // Starts connecting; connectFinished tells the outcome, always after this call has returned.
    void connectToBroker();
    // Subscribes to the topic with QoS 0 (at most once).
    bool subscribe();
    // Publishes text on the topic with QoS 2 (exactly once), not retained; false when not
    // connected, refused by the library, or dropped because the queue is full.
    bool publish(const QString& text);

    // The bytes published and not yet acknowledged by the broker.
    qint64 queuedBytes() const { return _queuedBytes; }
    qint64 queueLimit() const { return _queueLimit; }
    void setQueueLimit(qint64 bytes) { _queueLimit = bytes; }

    bool isConnected() const { return _connected; }
    // Whether the connection is made over TLS (user name and password are both set).
    bool usesTls() const { return _broker.usesLogin(); }
    // Why the last connectToBroker failed (the broker's refusal or the network's error); empty
    // while connected or before the first outcome.
    QString failureReason() const { return _failureReason; }
    void setConnectTimeout(std::chrono::milliseconds timeout) {
        _connectTimeout.setInterval(timeout);
    }
    QString clientIdentifier() const { return _clientIdentifier; }
    QString topic() const { return _broker.topic; }

signals:
    // Once per connectToBroker: whether the broker accepted the connection.
    void connectFinished(bool connected);
    void disconnected();
    void subscribed(const QString& topic);
    // The payload of one message received on the topic.
    void messageReceived(const QByteArray& payload);
    // A text was dropped because the broker does not acknowledge what was published; once until
    // the queue has room again.
    void publishingDropped();

private:
    struct CallbackTarget;

    static void onConnect(mosquitto*, void* target, int returnCode);
    static void onDisconnect(mosquitto*, void* target, int returnCode);
    static void onSubscribe(mosquitto*, void* target, int, int, const int*);
    static void onMessage(mosquitto*, void* target, const mosquitto_message* message);
    static void onPublish(mosquitto*, void* target, int messageId);
    static void onLog(mosquitto*, void* target, int level, const char* text);
    // Runs `handle` on this object's thread, unless the object has let go of the network.
    template <typename Handle> static void post(void* target, Handle handle);

    void handleConnect(int returnCode);
    void handleDisconnect(int returnCode);
    void handlePublished(int messageId);
    void dropPublished();
    void finishConnect(bool connected, const QString& failureReason = {});
    void finishConnectLater(const QString& failureReason);
    void stopNetwork();

    MqttBrokerSettings _broker;
    QString _clientIdentifier;
    mosquitto* _mosquitto = nullptr;
    CallbackTarget* _callbackTarget = nullptr;
    bool _connected = false;
    bool _connectPending = false;
    int _lastConnackCode = 0;
    QString _failureReason;
    QTimer _connectTimeout;
    QHash<int, qint64> _queuedSizes; // by message identifier
    qint64 _queuedBytes = 0;
    qint64 _queueLimit = DEFAULT_QUEUE_LIMIT;
    qint64 _droppedCount = 0; // since the queue last had room
};

} // namespace velmar
