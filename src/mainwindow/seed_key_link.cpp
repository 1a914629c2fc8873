/*
 * Starts the helper's seed/key run with two callbacks, one that writes the key command and one
 * that passes on success.
 */
#include "mainwindow/seed_key_link.h"

namespace velmar {

void SeedKeyLink::runDll(const QByteArray& seed, const QString& libraryPath, const QString& option,
                         const QString& level, std::function<void()> done) {
    // The lambda copies this pointer instead of capturing the link; with a null port the command
    // counts as not written.
    BoxPortLink* port = _boxPort;
    _helper.runDll(
        seed, libraryPath, option, level,
        [port](const QString& command) { return port && port->write(command); },
        [done = std::move(done)](bool sent) {
            if (sent && done)
                done();
        });
}

} // namespace velmar
