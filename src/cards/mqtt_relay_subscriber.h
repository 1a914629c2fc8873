#pragma once

#include "cards/card_services.h"

namespace velmar {

class MqttClientAppl;

// The relay input from the broker through the process's MQTT client holder: mqttMainTask with the
// subscriber variant, then every received payload while that client lives.
class MqttRelaySubscriber : public MqttRelaySource {
public:
    explicit MqttRelaySubscriber(MqttClientAppl& holder) : _holder(holder) {}

    void subscribe(const QString& variant, QObject* receiver,
                   std::function<void(const QByteArray&)> onPayload,
                   std::function<void()> onLost) override;

private:
    MqttClientAppl& _holder;
};

} // namespace velmar
