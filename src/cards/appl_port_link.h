#pragma once

#include "cards/card_services.h"

namespace velmar {

class ApplPort;

// The box port as the message cards use it.
class ApplPortLink : public BoxPortLink {
public:
    explicit ApplPortLink(ApplPort& port) : _port(port) {}

    bool listening() const override;
    QMetaObject::Connection takeInput(QObject* receiver,
                                      std::function<void(const QByteArray&)> onChunk) override;
    bool write(const QString& command) override;

private:
    ApplPort& _port;
};

} // namespace velmar
