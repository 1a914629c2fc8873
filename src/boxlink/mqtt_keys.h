#pragma once

namespace velmar {

// "host/port/user/password/topic", the password part protected (see MqttServerTag).
inline constexpr auto MQTT_SERVER_TAG = "MQTT_SERVER_TAG";
// The broker used while MQTT_SERVER_TAG holds no "/".
inline constexpr auto MQTT_DEFAULT_BROKER = "MQTT_DEFAULT_BROKER";

inline constexpr auto MQTT_DEFAULT_BROKER_ADDRESS = "127.0.0.1";
inline constexpr int MQTT_DEFAULT_PORT = 1883;
inline constexpr auto MQTT_DEFAULT_TOPIC = "Room0";
inline constexpr auto MQTT_VARIANT_PUBLISH = "Publish";
inline constexpr auto MQTT_GREETING = "Hallo From Velmar";

} // namespace velmar
