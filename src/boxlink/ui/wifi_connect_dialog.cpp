/*
 * Asks for the address of the box and, if needed, a Wi-Fi network, joins that network, opens the
 * TCP connection and gives the outcome to the caller's callback. The constructor loads the stored
 * choices before it builds the widgets that show them. OK leads through onOk(), the join and
 * onJoinReply() to connectToBox(), or straight there when no join is needed. The user can close
 * the dialog during any of the waits, so the late replies check _reported, which also keeps the
 * callback to a single call.
 */
#include "boxlink/ui/wifi_connect_dialog.h"

#include "boxlink/box_link_keys.h"
#include "boxlink/wifi_keys.h"
#include "boxlink/wifi_notices.h"
#include "boxlink/wifi_settings.h"
#include "shell/pref_service.h"
#include "shell/regex_validator.h"
#include "shell/ui/dialog_placement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpSocket>
#include <QVBoxLayout>

namespace velmar {

namespace {

const QString TITLE = QStringLiteral("Connect to VelmarBox:");

QLabel* titleLabel(const QString& text) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    font.setUnderline(true);
    font.setPointSize(15);
    label->setFont(font);
    return label;
}

// Puts label and control into one widget, so that updateRows() can hide both with one call.
QWidget* row(const QString& label, QWidget* control) {
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(label);
    name->setBuddy(control);
    layout->addWidget(name);
    layout->addWidget(control, 1);
    return widget;
}

} // namespace

SocketConnection::SocketConnection(std::shared_ptr<WifiBackend> backend, WifiNotices& notices,
                                   Done done, QWidget* parent)
    : QDialog(parent), _backend(std::move(backend)), _notices(notices), _done(std::move(done)) {
    setWindowTitle(TITLE);
    // Must precede buildContent(), which fills the widgets from the fields set here.
    initState();
    buildContent();
    // Closed by the user (Escape, the window's close button) or by Cancel: no result.
    connect(this, &QDialog::finished, this, [this] {
        if (!_reported)
            report(std::nullopt);
    });
}

SocketConnection::~SocketConnection() {
    // The dialog may go while a join is still under way.
    if (_join)
        _join->stop();
}

void SocketConnection::initState() {
    _stationMode = PrefService::getBool(STATION_MODE).value_or(false);
    // Upper case, as onIpEdited() keeps it later.
    _textControllerIp = WifiSettings::boxAddress().toUpper();
    _wlanNetworkStr = WifiSettings::ssid();
    _storedInterface = PrefService::getString(WLAN_INTERFACE).value_or(QString());

    WifiWin wifi(*_backend, {});
    _interfaces = wifi.getAvailableInterfaces();
    if (!_interfaces.isEmpty()) {
        // A stored interface that no longer exists gives -1 and falls back to the first one.
        _wlanIntercePos = std::max<int>(0, int(_interfaces.indexOf(_storedInterface)));
        _modeDataStr = _interfaces.at(_wlanIntercePos);
    }
    refreshNetworks();
}

void SocketConnection::refreshNetworks() {
    WifiWin wifi(*_backend, {});
    const auto networks = wifi.getAvailableNetworks();
    // No answer and an empty answer both become a list with one empty name, so that
    // chooseNetwork() can take first() without a check.
    _networks = networks && !networks->isEmpty() ? *networks : QStringList{QString()};
    chooseNetwork();
}

void SocketConnection::chooseNetwork() {
    // Keeps the chosen network across a refresh as long as it is still offered; otherwise the
    // first one takes its place.
    if (!_networks.contains(_wlanNetworkStr))
        _wlanNetworkStr = _networks.first();
    // initState() comes here before the combo box is made; buildContent() calls again once it
    // exists.
    if (_networkChoice) {
        // Without the blocker, filling the emptied box would select entry 0 and the change handler
        // would store it: with A and B offered and B chosen, _wlanNetworkStr would turn into A
        // before the last line looks it up.
        const QSignalBlocker blocker(_networkChoice);
        _networkChoice->clear();
        _networkChoice->addItems(_networks);
        _networkChoice->setCurrentIndex(int(_networks.indexOf(_wlanNetworkStr)));
    }
}

void SocketConnection::buildContent() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titleLabel(TITLE));

    _ipField = new QLineEdit(_textControllerIp);
    _ipField->setObjectName(QStringLiteral("ipField"));
    // textEdited reports edits by the user but not setText(), so onIpEdited() can put the old text
    // back without being called again.
    connect(_ipField, &QLineEdit::textEdited, this, &SocketConnection::onIpEdited);
    auto* ipLabel = new QLabel(QStringLiteral("Enter Valid IP Adress"));
    ipLabel->setBuddy(_ipField);
    layout->addWidget(ipLabel);
    layout->addWidget(_ipField);

    _stationSwitch = new QCheckBox;
    _stationSwitch->setObjectName(QStringLiteral("stationModeSwitch"));
    // Set before the signal is connected, so that showing the stored value does not write it back.
    _stationSwitch->setChecked(_stationMode);
    connect(_stationSwitch, &QCheckBox::toggled, this, [this](bool on) {
        _stationMode = on;
        // Stored at the moment of switching, so the choice stays even if the dialog is cancelled
        // afterwards.
        PrefService::setBool(STATION_MODE, on);
        updateRows();
    });
    layout->addWidget(row(QStringLiteral("Station Mode:"), _stationSwitch));

    _networkChoice = new QComboBox;
    _networkChoice->setObjectName(QStringLiteral("networkChoice"));
    connect(_networkChoice, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            _wlanNetworkStr = _networks.value(index);
    });
    _networkRow = row(QStringLiteral("Network:"), _networkChoice);
    layout->addWidget(_networkRow);
    chooseNetwork();

    _interfaceChoice = new QComboBox;
    _interfaceChoice->setObjectName(QStringLiteral("interfaceChoice"));
    _interfaceChoice->addItems(_interfaces);
    _interfaceChoice->setCurrentIndex(_interfaces.isEmpty() ? -1 : _wlanIntercePos);
    connect(_interfaceChoice, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        _wlanIntercePos = index;
        _modeDataStr = _interfaces.value(index);
    });
    _interfaceRow = row(QStringLiteral("Wlan Interface:"), _interfaceChoice);
    layout->addWidget(_interfaceRow);

    _busyIndicator = new QProgressBar;
    _busyIndicator->setObjectName(QStringLiteral("busyIndicator"));
    // A range of 0 to 0 makes the bar show activity without a percentage.
    _busyIndicator->setRange(0, 0);
    _busyIndicator->setTextVisible(false);
    _busyIndicator->hide();
    layout->addWidget(_busyIndicator);

    auto* buttons = new QHBoxLayout;
    _refreshButton = new QPushButton(QStringLiteral("Refresh"));
    _cancelButton = new QPushButton(QStringLiteral("Cancel"));
    _okButton = new QPushButton(QStringLiteral("OK"));
    _okButton->setDefault(true);
    for (QPushButton* button : {_refreshButton, _cancelButton, _okButton})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    connect(_refreshButton, &QPushButton::clicked, this, &SocketConnection::refreshNetworks);
    connect(_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(_okButton, &QPushButton::clicked, this, &SocketConnection::onOk);

    updateRows();
}

// Station mode hides both choices because onOk() then connects without joining a network.
void SocketConnection::updateRows() {
    _networkRow->setHidden(_stationMode || _networks.isEmpty());
    _interfaceRow->setHidden(_stationMode || _interfaces.isEmpty());
}

// Checks the characters at each edit and restores the last accepted text when one does not fit.
// Whether the whole is an address is decided later, in connectToBox(); an empty field is accepted
// here.
void SocketConnection::onIpEdited(const QString& text) {
    static const IpSubmitRegexValidator ipCharacters;
    if (!text.isEmpty() && !ipCharacters.isValid(text)) {
        // Steps back over the refused character: behind "192" a fourth one leaves the cursor at 4,
        // which becomes 3. After a longer paste the cursor may lie past the restored text, so it
        // is also limited to that text's length.
        const int cursor = std::max(0, _ipField->cursorPosition() - 1);
        _ipField->setText(_textControllerIp);
        _ipField->setCursorPosition(std::min(cursor, int(_textControllerIp.size())));
        _notices.showToast(ipCharacters.message());
        return;
    }
    _textControllerIp = text.toUpper();
}

// Disables the buttons but not Escape or the window's close button, so the dialog can still end
// while work is under way.
void SocketConnection::setBusy(bool busy) {
    _busy = busy;
    _busyIndicator->setVisible(busy);
    for (QPushButton* button : {_refreshButton, _cancelButton, _okButton})
        button->setEnabled(!busy);
}

void SocketConnection::onOk() {
    if (_busy)
        return;
    setBusy(true);
    // Without an interface there is no choice to store, and the stored name stays as it is.
    if (!_interfaces.isEmpty())
        PrefService::setString(WLAN_INTERFACE, _modeDataStr);
    // Nothing to join: in station mode no network is chosen, and without an interface none can be
    // joined.
    if (_stationMode || _interfaces.isEmpty()) {
        connectToBox();
        return;
    }
    // Stored before the join, so the name is kept even if joining fails.
    PrefService::setString(VALIDE_IP_SSID_TAG, _wlanNetworkStr);
    // Held as a member so that the destructor can stop it.
    _join = std::make_unique<IsolateWifiConnection>(_backend, _joinWait);
    auto* watcher = new QFutureWatcher<int>(this);
    connect(watcher, &QFutureWatcher<int>::finished, this, [this, watcher] {
        watcher->deleteLater();
        _join->stop();
        if (!_reported) // not closed by the user meanwhile
            onJoinReply(watcher->future().result());
    });
    // Set after finished() is connected, so that a join that ends at once is not missed.
    watcher->setFuture(_join->start(_wlanNetworkStr, _modeDataStr));
}

// Without a profile the user is told to join by hand, yet the connection is still tried, as the
// box may be reachable already. Any other reply than connected closes the dialog through reject(),
// which reports no result.
void SocketConnection::onJoinReply(int reply) {
    if (reply == WifiJoinNoProfile) {
        _notices.showErrorSnackBar(
            QStringLiteral("please connect  to %1 manually for the first time")
                .arg(_wlanNetworkStr));
    } else if (reply != WifiJoinConnected) {
        _notices.showToast(QStringLiteral("connection to %1 not possible ").arg(_wlanNetworkStr));
        reject();
        return;
    }
    connectToBox();
}

void SocketConnection::connectToBox() {
    // Copied because the connection callback may run after the dialog and its fields are gone.
    const QString address = _textControllerIp;
    // No attempt is made with an invalid address: reject() ends the dialog, and its finished
    // handler reports an empty result.
    if (!isValidIpv4Address(address)) {
        setBusy(false);
        _notices.showToast(QStringLiteral("Enter Valid IP Adress"));
        reject();
        return;
    }
    PrefService::setString(keys::VALIDE_IP_PREF_TAG, address);
    connectToClient(
        address, nullptr,
        [self = QPointer(this), notices = &_notices, address](QTcpSocket* socket) {
            // False when the dialog has been deleted and also when it is closed but still waiting
            // for its deletion; the QPointer alone would miss the second case.
            const bool shown = self && !self->_reported;
            if (!socket) {
                if (shown)
                    notices->showToast(QStringLiteral("VelmarBox %1 not available").arg(address));
                // Done even if the dialog is gone: a box that did not answer turns the setting off
                // either way.
                PrefService::setBool(keys::autoconnectBo, false);
            } else if (!shown) {
                delete socket; // nobody waits for it any more
                return;
            } else {
                notices->showToast(QStringLiteral("connected to VelmarBox %1").arg(address));
            }
            if (shown) {
                // Reports before accept(), because accept() emits finished and the handler there
                // would otherwise report an empty result first.
                self->report(socket);
                self->accept();
            }
        },
        _boxTcpPort);
}

// The callback sees three cases: a socket when connected, a null pointer when the box did not
// answer, and no value when the dialog ended without an attempt or was closed before its reply.
// _reported is set first, so a callback that closes the dialog is not called again.
void SocketConnection::report(std::optional<QTcpSocket*> result) {
    _reported = true;
    if (_done)
        _done(result);
}

SocketConnection* openDialogIpConnect(QWidget* parent, std::shared_ptr<WifiBackend> backend,
                                      WifiNotices& notices, SocketConnection::Done done) {
    auto* dialog = new SocketConnection(std::move(backend), notices, std::move(done), parent);
    // Connected after the constructor's own finished handler, and the deletion is deferred, so the
    // result is reported while the dialog still exists. The returned pointer is valid until then.
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    centreOnParentWindow(dialog);
    dialog->open();
    return dialog;
}

} // namespace velmar
