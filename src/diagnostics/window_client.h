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
// gone) nothing is sent. Single-threaded.
class WindowClient : public QObject {
    Q_OBJECT
public:
    // The kinds of "MAKE_ACTIVE".
    static constexpr auto UDS_EDITOR = "0";
    static constexpr auto PROTOCOL_EDITOR = "1";

    explicit WindowClient(int windowId, QObject* parent = nullptr);

    // Connects to the server named by the environment; false when there is none to reach.
    bool connectToMainWindow();
    bool connected() const;
    int windowId() const { return _windowId; }

    // Sends one box command to the main window, which writes it to the box. False when the main
    // window cannot be reached.
    bool sendDataToSend(const QString& command);
    // Asks the main window to route the responses of `kind` here.
    void makeActive(const QString& kind);
    // Answers a window message sent to this window: "Data" is handed on (answer 1).
    int handleMethodCall(const WindowMessage& message);

signals:
    void dataReceived(const QList<qint64>& bytes);
    void disconnectedFromMainWindow();

private:
    void send(const WindowMessage& message);

    int _windowId;
    QLocalSocket* _socket;
    QByteArray _pending;
};

} // namespace velmar
