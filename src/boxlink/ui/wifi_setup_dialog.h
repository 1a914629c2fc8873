#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace velmar {

class ApplPort;
class WifiNotices;

// The box's Wi-Fi set-up ("VelmarBox Wifi Setting :"): access-point or station mode with the
// station network's name and password, sent to the box as one "WIFI_MODE" command. The settings
// are stored only when the command has left on an open link.
class WifiSetupDialog : public QDialog {
    Q_OBJECT

public:
    WifiSetupDialog(ApplPort* port, WifiNotices& notices, QWidget* parent = nullptr);

private:
    void buildContent();
    void fill(const QString& ssid, const QString& password);
    void onDefault();
    void onOk();
    void setPasswordHidden(bool hidden);

    QPointer<ApplPort> _port;
    WifiNotices& _notices;
    bool _hidePassword = true;

    QLineEdit* _ssidController = nullptr;
    QLineEdit* _passwordController = nullptr;
    QAction* _eyeAction = nullptr;
    QComboBox* _modeChoice = nullptr;
    QPushButton* _okButton = nullptr;
};

// Shows the set-up dialog over parent (window-modal, not blocking) and returns it; `done` runs
// when it has closed. The dialog deletes itself.
WifiSetupDialog* openDialogIpConfig(QWidget* parent, ApplPort* port, WifiNotices& notices,
                                    std::function<void()> done = {});

} // namespace velmar
