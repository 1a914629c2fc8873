#pragma once

#include <QByteArray>

namespace velmar {

class ApplPort;

// What the firmware, settings and diagnostics jobs send to the box: one command as a byte list,
// framed by the port.
class BoxCommandSink {
public:
    virtual ~BoxCommandSink() = default;
    // Returns whether the command left on an open link.
    virtual bool sendList(const QByteArray& bytes) = 0;
};

// The page's box port as a command sink (sendListWithSocket).
class ApplPortCommandSink : public BoxCommandSink {
public:
    explicit ApplPortCommandSink(ApplPort& port) : _port(port) {}
    bool sendList(const QByteArray& bytes) override;

private:
    ApplPort& _port;
};

} // namespace velmar
