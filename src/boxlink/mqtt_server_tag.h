#pragma once

#include <QString>

namespace velmar {

// Where and how the MQTT client connects.
struct MqttBrokerSettings {
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString topic;

    // Login, and with it TLS, only when both user name and password are set.
    bool usesLogin() const { return !user.isEmpty() && !password.isEmpty(); }
};

// The setting MQTT_SERVER_TAG: host, port, user, password and topic joined by "/". The password
// part is kept protected by the user's SecretStore, never in clear; a clear password found in the
// setting (from an older or imported settings file) is protected on the first read.
class MqttServerTag {
public:
    // The broker of the setting; the default broker (setting MQTT_DEFAULT_BROKER, port 1883,
    // topic "Room0", no login) while it is absent or holds no "/". Fields past the fourth form
    // the topic, so a topic may contain "/"; missing fields are empty.
    static MqttBrokerSettings read();

    // Stores the broker with its password protected. False (nothing stored) when host, port or
    // user contain "/" or the password cannot be protected.
    static bool write(const MqttBrokerSettings& broker);
};

} // namespace velmar
