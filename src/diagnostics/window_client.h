#pragma once

#include "diagnostics/window_message.h"

#include <QList>
#include <QObject>
#include <QString>

class QLocalSocket;

namespace velmar {

// A secondary window's side of the window messages: it connects to the main window's local
// server named in its environment, says which window it is, sends box commands ("DataToSend")
// and its claim on the responses ("MAKE_ACTIVE"), and hands every "Data" it receives to
// dataReceived(). Without a main window (no server in the environment, or the main window has
// ended, however it ended: the system closes its end of the link) nothing is sent, and
// unreachableReason() says why. Single-threaded.
class WindowClient : public QObject {
    Q_OBJECT
public:
    // The kinds of "MAKE_ACTIVE".
    static constexpr auto UDS_EDITOR = "0";
    static constexpr auto PROTOCOL_EDITOR = "1";

    explicit WindowClient(int windowId, QObject* parent = nullptr);

    static constexpr auto NO_MAIN_WINDOW = "No Velmar main window can be reached";
    static constexpr auto MAIN_WINDOW_ENDED = "The Velmar main window has ended";

    // Connects to the server named by the environment; false when there is none to reach.
    bool connectToMainWindow();
    bool connected() const;
    int windowId() const { return _windowId; }
    // Why nothing reaches the main window (NO_MAIN_WINDOW or MAIN_WINDOW_ENDED); empty while
    // connected.
    QString unreachableReason() const;

    // Sends one box command to the main window, which writes it to the box. False when the main
    // window cannot be reached.
    bool sendDataToSend(const QString& command);
    // Asks the main window to route the responses of `kind` here; false when it cannot be
    // reached.
    bool makeActive(const QString& kind);
    // Answers a window message sent to this window: "Data" is handed on (answer 1).
    int handleMethodCall(const WindowMessage& message);

signals:
    void dataReceived(const QList<qint64>& bytes);
    // The link to the main window ended after it was made.
    void disconnectedFromMainWindow();

private:
    bool send(const WindowMessage& message);

    int _windowId;
    QLocalSocket* _socket;
    bool _wasConnected = false;
    QByteArray _pending;
};

} // namespace velmar
