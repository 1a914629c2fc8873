/*
 * Passes each command list through sendListWithSocket to the port held by reference.
 */
#include "boxlink/box_command_sink.h"

#include "boxlink/send_operations.h"

namespace velmar {

bool ApplPortCommandSink::sendList(const QByteArray& bytes) {
    return sendListWithSocket(bytes, &_port);
}

} // namespace velmar
