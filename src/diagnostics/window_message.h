#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

class QLocalSocket;

namespace velmar {

// One window message between the main window (id 0) and a secondary window: a method name with
// an argument. On the local socket each message is one line of compact JSON
// {"method": ..., "argument": ...}.
struct WindowMessage {
    static constexpr auto DATA = "Data";               // main -> window: list of byte values
    static constexpr auto DATA_TO_SEND = "DataToSend"; // window -> main: one box command
    static constexpr auto MAKE_ACTIVE = "MAKE_ACTIVE"; // window -> main: [kind, window id]
    static constexpr auto HELLO = "HELLO";             // window -> main, first: window id
    // A line longer than this ends the connection: no message of ours comes near it.
    static constexpr qsizetype maxLineLength = 1 << 20;

    QString method;
    QJsonValue argument;

    QByteArray encode() const;
    static std::optional<WindowMessage> decode(const QByteArray& line);
};

// Cuts a socket's input into window messages. Returns false when the peer sent something that is
// not a window message (the caller drops the connection).
bool readWindowMessages(QLocalSocket& socket, QByteArray& pending,
                        const std::function<void(const WindowMessage&)>& handle);

// The local server name of the main window's instance: the user id and a random part, so that
// nobody guesses it; handed to the secondary windows in their environment.
QString newWindowServerName();
inline constexpr auto WINDOW_SERVER_ENVIRONMENT = "VELMAR_WINDOW_SERVER";

} // namespace velmar
