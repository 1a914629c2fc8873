/*
 * Runs an MQTT connection on libmosquitto's own network thread and brings its events back to the
 * thread of the owning object. A connection attempt sets a pending flag; the broker's answer, a
 * disconnection, a logged error, a time-out or a local failure then ends it through finishConnect,
 * which clears the flag so that later outcomes are ignored. Connection state and queue counters
 * are changed on the object's thread and need no lock; the pointer the callbacks use to find the
 * object is guarded by a mutex. Published sizes are held by message identifier until acknowledged,
 * which bounds the queue.
 */
#include "boxlink/mqtt_client.h"

#include "boxlink/link_logs.h"
#include "shell/number_texts.h"

#include <QRandomGenerator>

#include <mosquitto.h>

#include <algorithm>
#include <mutex>
#include <thread>

namespace velmar {

namespace {

// The MQTT 3.1 connection-refused code "server unavailable".
constexpr int CONNACK_BROKER_UNAVAILABLE = 3;

void initLibrary() {
    // The library must be initialised before its first use; the flag lets each client ask for it
    // while the call itself happens a single time.
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

QString errorText(int code) {
    return QString::fromUtf8(mosquitto_strerror(code));
}

} // namespace

// Example: the units 0x0041 and 0x0431 become the bytes 41 31 04. The reserve covers one byte per
// unit, and the array grows when wider units occur.
QByteArray mqttPayload(const QString& text) {
    QByteArray payload;
    payload.reserve(text.size());
    for (const QChar unit : text) {
        const char16_t code = unit.unicode();
        payload.append(static_cast<char>(code & 0xFF));
        if (code > 0xFF)
            payload.append(static_cast<char>(code >> 8));
    }
    return payload;
}

QString mqttClientIdentifier() {
    static const QString letters =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    auto* random = QRandomGenerator::global();
    // bounded(11) excludes 11, so the count lies between 0 and 10. With a count of 3 the loop
    // writes three letters and then seven digits, and the shuffle spreads them.
    const int letterCount = random->bounded(11);
    QString identifier;
    for (int i = 0; i < 10; ++i)
        identifier += i < letterCount ? letters.at(random->bounded(letters.size()))
                                      : QChar(u'0' + random->bounded(10));
    std::shuffle(identifier.begin(), identifier.end(), *random);
    return identifier;
}

// What libmosquitto's callbacks hold of the client; see post().
struct MqttClient::CallbackTarget {
    // Guards client, which is null once the object has let go of the network. The target outlives
    // the object when needed, because the thread started in stopNetwork deletes it after the last
    // callback.
    std::mutex mutex;
    MqttClient* client;
};

MqttClient::MqttClient(MqttBrokerSettings broker, QObject* parent)
    : QObject(parent), _broker(std::move(broker)), _clientIdentifier(mqttClientIdentifier()) {
    _connectTimeout.setSingleShot(true);
    _connectTimeout.setInterval(CONNECT_TIMEOUT);
    connect(&_connectTimeout, &QTimer::timeout, this, [this] {
        qCInfo(mqttLog) << "EXAMPLE::client exception - no answer from the broker";
        stopNetwork();
        finishConnect(false, QStringLiteral("no answer from the broker"));
    });
}

MqttClient::~MqttClient() {
    stopNetwork();
}

void MqttClient::connectToBroker() {
    initLibrary();
    // Lets go of an earlier connection first, since the handle and target members are overwritten
    // below.
    stopNetwork();
    // Must be set before anything can fail, because finishConnect drops an outcome while no
    // attempt is pending.
    _connectPending = true;
    _lastConnackCode = 0;
    _callbackTarget = new CallbackTarget{{}, this};
    // The false asks for a session that the broker keeps under the identifier. That identifier is
    // made in the constructor, so a second connectToBroker on this object presents the same one.
    _mosquitto = mosquitto_new(_clientIdentifier.toUtf8().constData(), false, _callbackTarget);
    if (!_mosquitto) {
        delete _callbackTarget;
        _callbackTarget = nullptr;
        qCInfo(mqttLog) << "EXAMPLE::client exception - cannot create the client";
        finishConnectLater(QStringLiteral("cannot create the client"));
        return;
    }
    mosquitto_int_option(_mosquitto, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V31);
    mosquitto_connect_callback_set(_mosquitto, &MqttClient::onConnect);
    mosquitto_disconnect_callback_set(_mosquitto, &MqttClient::onDisconnect);
    mosquitto_subscribe_callback_set(_mosquitto, &MqttClient::onSubscribe);
    mosquitto_message_callback_set(_mosquitto, &MqttClient::onMessage);
    mosquitto_publish_callback_set(_mosquitto, &MqttClient::onPublish);
    mosquitto_log_callback_set(_mosquitto, &MqttClient::onLog);

    int result = MOSQ_ERR_SUCCESS;
    if (_broker.usesLogin()) {
        result = mosquitto_int_option(_mosquitto, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        if (result == MOSQ_ERR_SUCCESS)
            result = mosquitto_username_pw_set(_mosquitto, _broker.user.toUtf8().constData(),
                                               _broker.password.toUtf8().constData());
    }
    qCInfo(mqttLog) << "EXAMPLE::Mosquitto client connecting....";
    // The asynchronous connect and the loop's own thread keep the calling thread from waiting for
    // the broker. Options, login and callbacks are set before this point so that they apply from
    // the first packet.
    if (result == MOSQ_ERR_SUCCESS)
        result = mosquitto_connect_async(_mosquitto, _broker.host.toUtf8().constData(),
                                         _broker.port, KEEP_ALIVE_SECONDS);
    if (result == MOSQ_ERR_SUCCESS)
        result = mosquitto_loop_start(_mosquitto);
    if (result != MOSQ_ERR_SUCCESS) {
        qCInfo(mqttLog).noquote() << "EXAMPLE::client exception -" << errorText(result);
        // Releases the half-prepared client at once; the outcome itself is queued for later.
        stopNetwork();
        finishConnectLater(errorText(result));
        return;
    }
    _connectTimeout.start();
}

// True means that the library took the request; the broker's confirmation arrives later as the
// subscribed signal.
bool MqttClient::subscribe() {
    if (!_connected)
        return false;
    return mosquitto_subscribe(_mosquitto, nullptr, _broker.topic.toUtf8().constData(), 0) ==
           MOSQ_ERR_SUCCESS;
}

bool MqttClient::publish(const QString& text) {
    if (!_connected)
        return false;
    const QByteArray payload = mqttPayload(text);
    // With a limit of 100 and 60 bytes waiting, a text of 40 bytes passes and one of 41 is
    // dropped. An empty queue accepts a text of any size, so one larger than the limit can still
    // be sent.
    if (_queuedBytes > 0 && _queuedBytes + payload.size() > _queueLimit) {
        dropPublished();
        return false;
    }
    int messageId = 0;
    if (mosquitto_publish(_mosquitto, &messageId, _broker.topic.toUtf8().constData(),
                          static_cast<int>(payload.size()), payload.constData(), 2,
                          false) != MOSQ_ERR_SUCCESS)
        return false;
    // The acknowledgement is posted to this object's event loop, so when publish runs on that
    // thread the size is recorded before handlePublished looks for it, however fast the broker
    // answers.
    _queuedSizes.insert(messageId, payload.size());
    _queuedBytes += payload.size();
    return true;
}

void MqttClient::dropPublished() {
    // The count rises with each dropped text, but the warning and the signal come with the first
    // of a stall.
    if (_droppedCount++ > 0)
        return;
    qCWarning(mqttLog).noquote()
        << QStringLiteral("the broker does not acknowledge what was published: %1 bytes wait, "
                          "further texts are dropped")
               .arg(_queuedBytes);
    emit publishingDropped();
}

void MqttClient::handlePublished(int messageId) {
    // take() removes the entry and yields 0 for an unknown identifier, which leaves the total
    // unchanged.
    _queuedBytes -= _queuedSizes.take(messageId);
    // Half the queue free: the broker keeps up again, and a new stall is told anew.
    if (_droppedCount == 0 || _queuedBytes > _queueLimit / 2)
        return;
    qCWarning(mqttLog).noquote() << QStringLiteral(
                                        "the broker acknowledges again; %1 texts were dropped")
                                        .arg(number_texts::count(_droppedCount));
    _droppedCount = 0;
}

// The callbacks below run on libmosquitto's network thread. They reach the object only through
// its CallbackTarget, which the object clears under the lock before it lets go of the network; a
// post that is still queued when the object is deleted is dropped by Qt.
template <typename Handle> void MqttClient::post(void* target, Handle handle) {
    auto* callbackTarget = static_cast<CallbackTarget*>(target);
    // The lock is held across the check and the post. Otherwise the object could clear the pointer
    // and be destroyed between the two, and the event would be posted to a dead object.
    const std::lock_guard lock(callbackTarget->mutex);
    if (MqttClient* client = callbackTarget->client)
        QMetaObject::invokeMethod(
            client, [client, handle = std::move(handle)] { handle(client); }, Qt::QueuedConnection);
}

void MqttClient::onConnect(mosquitto* mosq, void* target, int returnCode) {
    if (returnCode != 0)
        mosquitto_disconnect(mosq); // no automatic retry
    post(target, [returnCode](MqttClient* client) { client->handleConnect(returnCode); });
}

void MqttClient::onDisconnect(mosquitto* mosq, void* target, int returnCode) {
    // Ends libmosquitto's loop instead of letting it reconnect.
    mosquitto_disconnect(mosq);
    post(target, [returnCode](MqttClient* client) { client->handleDisconnect(returnCode); });
}

void MqttClient::onSubscribe(mosquitto*, void* target, int, int, const int*) {
    post(target, [](MqttClient* client) {
        qCInfo(mqttLog).noquote() << "EXAMPLE::Subscription confirmed for topic" << client->topic();
        emit client->subscribed(client->topic());
    });
}

void MqttClient::onMessage(mosquitto*, void* target, const mosquitto_message* message) {
    // Copies the bytes, because libmosquitto frees the message when the callback returns, long
    // before the queued handler may run.
    QByteArray payload(static_cast<const char*>(message->payload), message->payloadlen);
    post(target, [payload = std::move(payload)](MqttClient* client) {
        emit client->messageReceived(payload);
    });
}

void MqttClient::onPublish(mosquitto*, void* target, int messageId) {
    post(target, [messageId](MqttClient* client) { client->handlePublished(messageId); });
}

// libmosquitto ends its network loop on a TLS failure (a plain broker dropping the handshake, an
// untrusted certificate) without calling back; only its error log tells. Any error it logs while
// connecting ends the attempt, with the logged text as the reason.
void MqttClient::onLog(mosquitto*, void* target, int level, const char* text) {
    if (level != MOSQ_LOG_ERR)
        return;
    post(target, [reason = QString::fromUtf8(text)](MqttClient* client) {
        if (!client->_connectPending)
            return;
        qCInfo(mqttLog).noquote() << "EXAMPLE::client exception -" << reason;
        // The network is released before the outcome is announced, so a receiver of
        // connectFinished may call connectToBroker again straight away.
        client->stopNetwork();
        client->finishConnect(false, reason);
    });
}

void MqttClient::handleConnect(int returnCode) {
    if (!_connectPending)
        return; // answered after a time-out: that attempt is over
    _lastConnackCode = returnCode;
    if (returnCode != 0) {
        const QString refusal = QString::fromUtf8(mosquitto_connack_string(returnCode));
        qCInfo(mqttLog).noquote() << "EXAMPLE::client exception -" << refusal;
        // onConnect has already asked for the disconnection. The handleDisconnect that follows
        // finds neither a pending attempt nor an accepted connection and emits nothing.
        finishConnect(false, refusal);
        return;
    }
    qCInfo(mqttLog) << "EXAMPLE::OnConnected client callback - Client connection was sucessful";
    _connected = true;
    finishConnect(true);
}

void MqttClient::handleDisconnect(int returnCode) {
    qCInfo(mqttLog) << "EXAMPLE::OnDisconnected client callback - Client disconnection";
    if (_lastConnackCode == CONNACK_BROKER_UNAVAILABLE)
        qCInfo(mqttLog) << "EXAMPLE::OnDisconnected callback is solicited, this is correct";
    // Remembered before the flag is cleared: receivers of the signals see isConnected() as false,
    // and disconnected is emitted just for a connection the broker had accepted.
    const bool wasConnected = _connected;
    _connected = false;
    if (_connectPending) {
        qCInfo(mqttLog).noquote() << "EXAMPLE::client exception -" << errorText(returnCode);
        finishConnect(false, errorText(returnCode));
    }
    if (wasConnected)
        emit disconnected();
}

void MqttClient::finishConnect(bool connected, const QString& failureReason) {
    if (!_connectPending)
        return;
    // Cleared before the signal, so that a receiver can start a new attempt and a second outcome
    // of this one is ignored.
    _connectPending = false;
    _failureReason = connected ? QString() : failureReason;
    _connectTimeout.stop();
    if (connected)
        qCInfo(mqttLog).noquote() << "EXAMPLE::Mosquitto client connected" << _clientIdentifier;
    else
        qCInfo(mqttLog).noquote()
            << "EXAMPLE::ERROR Mosquitto client connection failed - disconnecting, status is"
            << (_lastConnackCode != 0
                    ? QString::fromUtf8(mosquitto_connack_string(_lastConnackCode))
                    : QStringLiteral("not connected"));
    emit connectFinished(connected);
}

void MqttClient::finishConnectLater(const QString& failureReason) {
    // The outcome always arrives after connectToBroker has returned, as it does from the network.
    QMetaObject::invokeMethod(
        this, [this, failureReason] { finishConnect(false, failureReason); }, Qt::QueuedConnection);
}

void MqttClient::stopNetwork() {
    if (!_mosquitto)
        return;
    {
        // Waits for a callback that is posting at this moment; afterwards callbacks find null and
        // post nothing.
        const std::lock_guard lock(_callbackTarget->mutex);
        _callbackTarget->client = nullptr;
    }
    // Joining the network thread can take as long as a connection attempt to a host that never
    // answers; it is done off this thread.
    std::thread([mosq = _mosquitto, target = _callbackTarget] {
        // The order matters: the disconnect lets the loop end, the unforced stop joins its thread,
        // and then the client can be destroyed. The target goes last because callbacks may use it
        // until the join. Handle and target are captured by value, as the members are reset right
        // below.
        mosquitto_disconnect(mosq);
        mosquitto_loop_stop(mosq, false);
        mosquitto_destroy(mosq);
        delete target;
    }).detach();
    _mosquitto = nullptr;
    _callbackTarget = nullptr;
    _connected = false;
    // The sizes belong to the released client; left in place they would count against the limit of
    // the next connection.
    _queuedSizes.clear();
    _queuedBytes = 0;
    _droppedCount = 0;
}

} // namespace velmar
