#include "cards/appl_port_link.h"

#include "boxlink/appl_port.h"

namespace velmar {

bool ApplPortLink::listening() const {
    return _port.listening();
}

QMetaObject::Connection ApplPortLink::takeInput(QObject* receiver,
                                                std::function<void(const QByteArray&)> onChunk) {
    // Taken also while the port has no link yet: a link made later feeds the same stream.
    _port.inputStream();
    return QObject::connect(&_port, &ApplPort::inputReceived, receiver, std::move(onChunk));
}

bool ApplPortLink::write(const QString& command) {
    return _port.write(command);
}

} // namespace velmar
