#pragma once

#include "shell/timer_source.h"

#include <QString>

#include <chrono>
#include <functional>

class QObject;
class QTcpSocket;

namespace velmar {

// The box's TCP port on its Wi-Fi side.
inline constexpr quint16 BoxTcpPort = 5000;
inline constexpr std::chrono::milliseconds BoxConnectTimeout{3000};

// Four dot-separated groups of one to three decimal digits, none above 255.
bool isValidIpv4Address(const QString& address);

// Connects a TCP socket to `port` of `address`. `done` runs once, on the thread's event loop,
// with the connected socket (a child of `parent`, owned by the receiver) or nullptr when the
// connection failed or did not come within 3 s, timed by `timers`; the failure is written to the
// console. A connection that came while the thread was too busy to hear of it is taken at the
// limit.
void connectToClient(const QString& address, QObject* parent, std::function<void(QTcpSocket*)> done,
                     quint16 port = BoxTcpPort, TimerSource& timers = TimerSource::system());

} // namespace velmar
