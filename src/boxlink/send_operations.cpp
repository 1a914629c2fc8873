/*
 * Forwards text and byte commands to a box port that may be null, through one shared helper that
 * handles the null case.
 */
#include "boxlink/send_operations.h"

namespace velmar {

namespace {

// Takes `done` by reference: `write` moves it away when it runs, so without a port it is still
// whole and can be called here.
bool sendWith(ApplPort* port, ApplPort::WriteDone& done, auto&& write) {
    if (port)
        return write(*port);
    if (done)
        done(false);
    return false;
}

} // namespace

bool sendMessageWithSocket(const QString& text, ApplPort* port, ApplPort::WriteDone done) {
    return sendWith(port, done, [&](ApplPort& p) { return p.write(text, std::move(done)); });
}

bool sendListWithSocket(const QByteArray& bytes, ApplPort* port, ApplPort::WriteDone done) {
    return sendWith(port, done, [&](ApplPort& p) { return p.write(bytes, std::move(done)); });
}

} // namespace velmar
