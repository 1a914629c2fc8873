/*
 * Converts between the broker settings and one "/"-separated preference text. Reading falls back
 * to a default broker when the text has no separator, and reading can also write: it stores a
 * missing default address and replaces a clear password by its protected form. Writing refuses
 * values that would break the separation.
 */
#include "boxlink/mqtt_server_tag.h"

#include "boxlink/link_logs.h"
#include "boxlink/mqtt_keys.h"
#include "platform/secret_store.h"
#include "shell/pref_service.h"

#include <QStringList>

namespace velmar {

namespace {

// The order is the position of each part in the stored text.
enum Field { Host, Port, User, Password, Topic };

QString field(const QStringList& fields, int index) {
    // A missing part yields an empty string, so a short text such as "h/1883" is read without a
    // range check.
    return fields.value(index);
}

QString tagKey() {
    return QString::fromLatin1(MQTT_SERVER_TAG);
}

QString defaultBroker() {
    const QString key = QString::fromLatin1(MQTT_DEFAULT_BROKER);
    if (auto broker = PrefService::getString(key))
        return *broker;
    PrefService::setString(key, QString::fromLatin1(MQTT_DEFAULT_BROKER_ADDRESS));
    return QString::fromLatin1(MQTT_DEFAULT_BROKER_ADDRESS);
}

} // namespace

MqttBrokerSettings MqttServerTag::read() {
    const QString tag = PrefService::getString(tagKey()).value_or(QString());
    if (!tag.contains(u'/'))
        return {
            defaultBroker(), MQTT_DEFAULT_PORT, {}, {}, QString::fromLatin1(MQTT_DEFAULT_TOPIC)};

    const QStringList fields = tag.split(u'/');
    MqttBrokerSettings broker;
    broker.host = field(fields, Host);
    bool isNumber = false;
    broker.port = field(fields, Port).toInt(&isNumber, 10);
    if (!isNumber)
        broker.port = 0;
    broker.user = field(fields, User);
    // The topic is last and may itself contain "/": "h/1883/u/p/a/b" splits into six parts, and
    // those from index 4 join again to "a/b".
    broker.topic = fields.mid(Topic).join(u'/');
    if (broker.topic.isEmpty())
        broker.topic = QString::fromLatin1(MQTT_DEFAULT_TOPIC);

    const QString storedPassword = field(fields, Password);
    if (SecretStore::isProtected(storedPassword)) {
        if (auto password = SecretStore::forUser().reveal(storedPassword))
            broker.password = *password;
        else
            qCWarning(mqttLog) << "the stored MQTT password cannot be deciphered; enter it again";
    } else if (!storedPassword.isEmpty()) {
        broker.password = storedPassword;
        // A clear password must not stay in the settings file.
        MqttBrokerSettings stored = broker;
        // Keeps the topic as it was stored, so that an empty one is not replaced by the default.
        stored.topic = fields.mid(Topic).join(u'/');
        if (!write(stored))
            qCWarning(mqttLog) << "the MQTT password could not be protected";
    }
    return broker;
}

bool MqttServerTag::write(const MqttBrokerSettings& broker) {
    const QString port = QString::number(broker.port);
    // A "/" in one of these would shift the parts behind it on the next read. The topic needs no
    // such check because it comes last.
    for (const QString* part : {&broker.host, &port, &broker.user})
        if (part->contains(u'/'))
            return false;
    QString password;
    if (!broker.password.isEmpty()) {
        const auto protectedPassword = SecretStore::forUser().protect(broker.password);
        if (!protectedPassword)
            return false;
        password = *protectedPassword;
    }
    PrefService::setString(
        tagKey(), QStringList{broker.host, port, broker.user, password, broker.topic}.join(u'/'));
    return true;
}

} // namespace velmar
