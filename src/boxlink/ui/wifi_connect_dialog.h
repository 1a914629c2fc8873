#pragma once

#include "boxlink/connect_to_client.h"
#include "boxlink/wifi_backend.h"
#include "boxlink/wifi_join_worker.h"
#include "boxlink/wifi_win.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTcpSocket;

namespace velmar {

class WifiNotices;

// The box connect dialog ("Connect to VelmarBox:"): the box's address and, unless the box is in
// station mode, the PC's join of the box's own network before the TCP connection to port 5000.
class SocketConnection : public QDialog {
    Q_OBJECT

public:
    // nullopt: closed without a result; otherwise the connected socket or nullptr. The receiver
    // owns the socket.
    using Done = std::function<void(std::optional<QTcpSocket*>)>;

    SocketConnection(std::shared_ptr<WifiBackend> backend, WifiNotices& notices, Done done,
                     QWidget* parent = nullptr);
    ~SocketConnection() override;

    // The box's TCP port (5000), replaced by tests.
    void setBoxTcpPort(quint16 port) { _boxTcpPort = port; }
    // Replaces the join's one-second pauses, for tests.
    void setJoinWait(WifiWin::Wait wait) { _joinWait = std::move(wait); }

    bool busy() const { return _busy; }
    QString wlanNetworkStr() const { return _wlanNetworkStr; }
    QString modeDataStr() const { return _modeDataStr; }
    QStringList interfaces() const { return _interfaces; }
    QStringList networks() const { return _networks; }

private:
    void initState();
    void buildContent();
    void refreshNetworks();
    void chooseNetwork();
    void updateRows();
    void onIpEdited(const QString& text);
    void onOk();
    void onJoinReply(int reply);
    void connectToBox();
    void setBusy(bool busy);
    // Hands the result to the caller, once.
    void report(std::optional<QTcpSocket*> result);

    std::shared_ptr<WifiBackend> _backend;
    WifiNotices& _notices;
    Done _done;
    quint16 _boxTcpPort = BoxTcpPort;
    WifiWin::Wait _joinWait;
    std::unique_ptr<IsolateWifiConnection> _join;

    // State.
    bool _busy = false;
    QString _textControllerIp;
    QStringList _interfaces;
    QStringList _networks;
    QString _storedInterface;
    int _wlanIntercePos = 0;
    QString _modeDataStr;
    QString _wlanNetworkStr;
    bool _stationMode = false;
    bool _reported = false; // the result went to the caller; the dialog is over

    // Widgets.
    QLineEdit* _ipField = nullptr;
    QCheckBox* _stationSwitch = nullptr;
    QWidget* _networkRow = nullptr;
    QComboBox* _networkChoice = nullptr;
    QWidget* _interfaceRow = nullptr;
    QComboBox* _interfaceChoice = nullptr;
    QProgressBar* _busyIndicator = nullptr;
    QPushButton* _refreshButton = nullptr;
    QPushButton* _cancelButton = nullptr;
    QPushButton* _okButton = nullptr;
};

// Shows the box connect dialog over parent (window-modal, not blocking) and returns it; `done`
// runs once when it has ended. The dialog deletes itself.
SocketConnection* openDialogIpConnect(QWidget* parent, std::shared_ptr<WifiBackend> backend,
                                      WifiNotices& notices, SocketConnection::Done done);

} // namespace velmar
