/*
 * Lets the user edit the box's network name, password and Wi-Fi mode and sends them to the box as
 * one command. The constructor builds the widgets before it fills them, because fill() writes into
 * what buildContent() creates. onOk() checks the entries, sends them and stores them once the
 * command has left; the dialog itself closes later, when the send callback reports success.
 * openDialogIpConfig() shows the dialog and ties its deletion to its closing.
 */
#include "boxlink/ui/wifi_setup_dialog.h"

#include "boxlink/send_operations.h"
#include "boxlink/wifi_keys.h"
#include "boxlink/wifi_notices.h"
#include "boxlink/wifi_settings.h"
#include "boxlink/wifi_setup_command.h"
#include "shell/pref_service.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace velmar {

namespace {

const QString SETUP_TITLE = QStringLiteral("VelmarBox Wifi Setting :");
const QString ACCESS_POINT = QStringLiteral("Access Point");
const QString STATION_CLIENT = QStringLiteral("Station client");
constexpr int SSID_MAX_LENGTH = 32;
// A WPA passphrase has at most 63 characters and a raw key written in hex has 64, so both fit.
constexpr int PASSWORD_MAX_LENGTH = 64;

} // namespace

// notices is kept as a reference and must outlive the dialog; port sits in a QPointer, which turns
// null when the port is destroyed.
WifiSetupDialog::WifiSetupDialog(ApplPort* port, WifiNotices& notices, QWidget* parent)
    : QDialog(parent), _port(port), _notices(notices) {
    setWindowTitle(SETUP_TITLE);
    buildContent();
    // Reading the password can also write: WifiSettings stores the default access-point password
    // during the read when there is none yet.
    fill(WifiSettings::ssid(), WifiSettings::password());
}

// The widgets are made without a parent. They become the dialog's children through the layout
// installed on it, so the dialog deletes them.
void WifiSetupDialog::buildContent() {
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(SETUP_TITLE);
    QFont font = title->font();
    font.setBold(true);
    font.setUnderline(true);
    font.setPointSize(15);
    title->setFont(font);
    layout->addWidget(title);

    _ssidController = new QLineEdit;
    _ssidController->setObjectName(QStringLiteral("ssidField"));
    _ssidController->setPlaceholderText(QStringLiteral("Enter station SSID"));
    _ssidController->setAccessibleName(_ssidController->placeholderText());
    _ssidController->setMaxLength(SSID_MAX_LENGTH);
    auto* clear =
        _ssidController->addAction(QIcon::fromTheme(QStringLiteral("edit-delete"),
                                                    style()->standardIcon(QStyle::SP_TrashIcon)),
                                   QLineEdit::LeadingPosition);
    clear->setObjectName(QStringLiteral("clearSsid"));
    clear->setToolTip(QStringLiteral("delete"));
    // Ctrl+U, which empties a field on Unix desktops, empties this one on every desktop.
    clear->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    // The shortcut works only while the name field has the focus, so Ctrl+U in the password field
    // does not empty the name.
    clear->setShortcutContext(Qt::WidgetShortcut);
    connect(clear, &QAction::triggered, _ssidController, &QLineEdit::clear);
    layout->addWidget(_ssidController);

    _passwordController = new QLineEdit;
    _passwordController->setObjectName(QStringLiteral("passwordField"));
    _passwordController->setPlaceholderText(QStringLiteral("Enter station password"));
    _passwordController->setAccessibleName(_passwordController->placeholderText());
    _passwordController->setMaxLength(PASSWORD_MAX_LENGTH);
    // The icon is empty here because setPasswordHidden() sets it below, together with the tooltip.
    _eyeAction = _passwordController->addAction(QIcon(), QLineEdit::LeadingPosition);
    _eyeAction->setObjectName(QStringLiteral("togglePassword"));
    // The key that shows a typed password on the desktops' own sign-in screens.
    _eyeAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F8));
    _eyeAction->setShortcutContext(Qt::WidgetShortcut);
    connect(_eyeAction, &QAction::triggered, this, [this] { setPasswordHidden(!_hidePassword); });
    // Must come after both the field and its action exist, since it changes both.
    setPasswordHidden(true);
    layout->addWidget(_passwordController);

    auto* modeRow = new QHBoxLayout;
    auto* modeLabel = new QLabel(QStringLiteral("Wifi Mode:"));
    _modeChoice = new QComboBox;
    modeLabel->setBuddy(_modeChoice);
    modeRow->addWidget(modeLabel);
    _modeChoice->setObjectName(QStringLiteral("modeChoice"));
    // onOk() and fill() find the mode by these texts, not by position, so all three places must
    // use the same constants.
    _modeChoice->addItems({ACCESS_POINT, STATION_CLIENT});
    modeRow->addWidget(_modeChoice, 1);
    layout->addLayout(modeRow);

    auto* buttons = new QHBoxLayout;
    auto* defaultButton = new QPushButton(QStringLiteral("default"));
    auto* cancelButton = new QPushButton(QStringLiteral("cancel"));
    _okButton = new QPushButton(QStringLiteral("OK"));
    // Enter pressed in one of the text fields then acts as OK.
    _okButton->setDefault(true);
    for (QPushButton* button : {defaultButton, cancelButton, _okButton})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    connect(defaultButton, &QPushButton::clicked, this, &WifiSetupDialog::onDefault);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(_okButton, &QPushButton::clicked, this, &WifiSetupDialog::onOk);
}

// Each fill puts the mode back to access point, also when the dialog opens; the stored WIFI_MODE
// is not read here.
void WifiSetupDialog::fill(const QString& ssid, const QString& password) {
    _ssidController->setText(ssid);
    _passwordController->setText(password);
    _modeChoice->setCurrentText(ACCESS_POINT);
}

// The one place that changes _hidePassword, so that the flag, echo mode, icon and tooltip stay in
// step.
void WifiSetupDialog::setPasswordHidden(bool hidden) {
    _hidePassword = hidden;
    _passwordController->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    // An open eye while hidden (press to show), a crossed-out eye while shown.
    _eyeAction->setIcon(
        QIcon::fromTheme(hidden ? QStringLiteral("view-visible") : QStringLiteral("view-hidden")));
    _eyeAction->setToolTip(hidden ? QStringLiteral("show password")
                                  : QStringLiteral("hide password"));
}

// Changes only what the fields show; the box and the stored network name stay as they are until
// OK.
void WifiSetupDialog::onDefault() {
    fill(QString::fromLatin1(BOX_DEFAULT_SSID), WifiSettings::defaultApPassword());
}

void WifiSetupDialog::onOk() {
    const QString ssid = _ssidController->text();
    const QString password = _passwordController->text();
    // The dialog stays open with the entries untouched, so the user can correct them.
    if (const auto problem = wifiCredentialsProblem(ssid, password)) {
        _notices.showToast(*problem);
        return;
    }
    const WifiMode mode = _modeChoice->currentText() == STATION_CLIENT ? WifiMode::StationClient
                                                                       : WifiMode::AccessPoint;
    // Disabled before the send, so that a second click cannot send the command again while the
    // first is under way.
    _okButton->setEnabled(false);
    const bool left = sendMessageWithSocket(wifiModeCommand(mode, ssid, password), _port,
                                            [self = QPointer(this)](bool sent) {
                                                // The user may have cancelled in the meantime and
                                                // the dialog may be deleted; self is then null and
                                                // nothing is touched.
                                                if (self && sent)
                                                    self->accept();
                                            });
    // Nothing was sent, so nothing is stored and the user may try again.
    if (!left) {
        _okButton->setEnabled(true);
        _notices.showToast(QStringLiteral("VelmarBox is not connected: Wifi setting not sent"));
        return;
    }
    // Runs without waiting for the callback. If the password cannot be protected, the old one
    // stays stored, while the new name and mode are still saved.
    PrefService::setString(VALIDE_IP_SSID_TAG, ssid);
    if (!WifiSettings::storePassword(password))
        _notices.showToast(QStringLiteral("The Wifi password could not be stored protected"));
    // The number of the enum value is stored, for example "1" for station, so renumbering WifiMode
    // would change the meaning of saved settings.
    PrefService::setString(WIFI_MODE, QString::number(static_cast<int>(mode)));
}

WifiSetupDialog* openDialogIpConfig(QWidget* parent, ApplPort* port, WifiNotices& notices,
                                    std::function<void()> done) {
    auto* dialog = new WifiSetupDialog(port, notices, parent);
    // finished comes after OK as well as cancel. done runs while the dialog still exists; deletion
    // waits for the event loop because the dialog is still emitting this signal.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)] {
        if (done)
            done();
        dialog->deleteLater();
    });
    dialog->open();
    return dialog;
}

} // namespace velmar
