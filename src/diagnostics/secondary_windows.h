#pragma once

#include "diagnostics/diagnose_drawer.h"
#include "diagnostics/window_message.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QLocalServer;
class QLocalSocket;

namespace velmar {

class IndependentProcess;

// The main window's side of the secondary windows: each diagnostic editor window is this program
// started again as ["multi_window", window id, {"args1", "args2", "args3"}]. The windows reach the
// main window over a local socket that only this user can open, whose name has a random part and
// is handed to the children in their environment; a window is known by the id it was started with
// and announces it first. The main window has id 0; windows count up from 1.
//
// Messages: "Data" goes to a window (sendData); "DataToSend" and "MAKE_ACTIVE" come from a window
// and leave as signals. A window that ends is forgotten and reported by windowClosed(). The
// windows' links end with this object, so its owner should outlive the main page's restarts; the
// windows themselves stay open (they say that the main window has ended, and their data can still
// be saved). Single-threaded.
class SecondaryWindows : public QObject {
    Q_OBJECT
public:
    static constexpr int MAIN_WINDOW_ID = 0;

    // `program`: the executable of the windows (this program when empty).
    explicit SecondaryWindows(QString program = {}, QObject* parent = nullptr);
    ~SecondaryWindows() override;

    // Starts a window for the entry; its id, or nothing when it could not be started.
    std::optional<int> openWindow(const DiagnoseEntry& entry);
    // Sends "Data" to a window (queued until it has connected); false for an unknown window.
    bool sendData(int windowId, const QList<qint64>& bytes);
    // Answers a window message to the main window (_handleMethodCallback).
    int handleMethodCall(const WindowMessage& message, int senderId);

    QString serverName() const;
    QList<int> openWindows() const { return _windows.keys(); }

signals:
    void dataToSend(const QString& command);
    // kind "0": a UDS editor window, anything else a protocol editor window.
    void makeActive(const QString& kind, int windowId);
    void windowClosed(int windowId);

private:
    struct Window {
        IndependentProcess* process = nullptr;
        QPointer<QLocalSocket> socket;
        QByteArray pending;       // input not yet cut into messages
        QList<QByteArray> queued; // "Data" sent before the window connected
    };

    bool listen();
    void onNewConnection();
    void adopt(QLocalSocket* socket, const QByteArray& pending, int windowId);
    void forget(int windowId);

    QString _program;
    QLocalServer* _server = nullptr;
    QHash<int, Window> _windows;
    int _nextWindowId = 1;
};

} // namespace velmar
