// The main page state's box link: connecting, greeting the box, losing the link.

#include "mainwindow/my_home_page_state.h"

#include "boxlink/appl_port.h"
#include "boxlink/box_link_keys.h"
#include "boxlink/serial_port_win.h"
#include "busdb/busdb_keys.h"
#include "busdb/layout_file_sync.h"
#include "cards/messages_page_card_state.h"
#include "mainwindow/app_bar_actions.h"
#include "mainwindow/frame_dispatcher.h"
#include "mainwindow/home_page_keys.h"
#include "mainwindow/home_page_prefs.h"

namespace velmar {

using namespace home_prefs;

void MyHomePageState::getApplPort() {
    if (_disposed || boxGreeted() || isRelaySubscriber() || !_applPort || _connecting)
        return;
    _connecting = true; // a second press while a dialog or a TCP attempt is open does nothing
    connect(
        _applPort, &ApplPort::connectFinished, this,
        [this] {
            _connecting = false;
            _connectAttempted = true;
            startCards();
            if (_applPort->hasLink())
                linkMade();
            if (_env.isShown())
                emit rebuildRequested();
        },
        Qt::SingleShotConnection);
    _applPort->connect();
}

void MyHomePageState::connectIconTapped() {
    if (flag(keys::autoconnectBo, false) && _applPort && _applPort->hasLink())
        return;
    getApplPort();
}

void MyHomePageState::linkMade() {
    _linkName = boxLinkName();
    _linkNotice.clear();
    // The cards wait for the new box's greeting before anything else it sends.
    if (_cards)
        _cards->onNewLink();
    _greetingSent = false;
    greetBox();
}

void MyHomePageState::greetBox() {
    if (_parameter)
        greetLink();
}

void MyHomePageState::greetLink() {
    // The box never speaks first and takes nothing before this text: it answers it with its own
    // greeting and version.
    if (_greetingSent || boxGreeted() || isRelaySubscriber() || !_applPort || !_applPort->hasLink())
        return;
    _greetingSent = true;
    _applPort->write(key(home_keys::APPL_GREETING) +
                     _env.timers->now().date().toString(QStringLiteral("yyyyMMdd")));
}

void MyHomePageState::linkLost() {
    if (_disposed)
        return;
    // A restart ends the link on purpose (the box resets on its command): nothing is lost, and
    // the next page connects again.
    const bool told = !_restarting;
    _greetingSent = false;
    if (_dispatcher)
        _dispatcher->boxStatus().boClientConnected = false;
    if (_cards)
        _cards->onLinkLost();
    emit snackBarRemoved(SnackBarNotice::BoxLink);
    if (told) {
        // A failed serial line says why, before what the user can do about it.
        const QString lost = QStringLiteral("The connection to VelmarBox %1 is lost. Press to "
                                            "Connect.")
                                 .arg(_linkName);
        _linkNotice = _inputError.isEmpty() ? lost : _inputError + QLatin1Char('\n') + lost;
        emit toastRequested(_linkNotice, LOST_LINK_TOAST_MS);
    }
    _inputError.clear();
    if (_env.isShown())
        emit rebuildRequested();
}

QString MyHomePageState::boxLinkName() const {
    if (!_applPort)
        return QStringLiteral("(no port)");
    if (const QTcpSocket* socket = _applPort->socket())
        return QStringLiteral("at %1:%2")
            .arg(socket->peerName().isEmpty() ? socket->peerAddress().toString()
                                              : socket->peerName())
            .arg(socket->peerPort());
    if (const auto serial = _applPort->serialPort())
        return QStringLiteral("on %1").arg(serial->portName());
    return QStringLiteral("(no link)");
}

void MyHomePageState::reportLinkTrouble(MessagesPageCardState::LinkTrouble trouble) {
    using Trouble = MessagesPageCardState::LinkTrouble;
    if (_disposed)
        return;
    if (trouble == Trouble::None) {
        _linkNotice.clear();
        emit snackBarRemoved(SnackBarNotice::BoxLink);
        return;
    }
    SnackBarNotice bar;
    bar.source = SnackBarNotice::BoxLink;
    bar.durationMs = FrameDispatcher::SNACK_BAR_DAY_MS;
    switch (trouble) {
    case Trouble::Silent:
        bar.text = QStringLiteral("VelmarBox %1 has sent nothing for 2 s: the values shown are "
                                  "not live.")
                       .arg(_linkName);
        break;
    case Trouble::NoGreeting:
        bar.text = QStringLiteral("VelmarBox %1 does not answer: check that it holds the box-link "
                                  "key of the settings.")
                       .arg(_linkName);
        break;
    case Trouble::Unreadable:
        bar.text = QStringLiteral("The frames of VelmarBox %1 cannot be read: check the box-link "
                                  "key of the settings.")
                       .arg(_linkName);
        break;
    case Trouble::None:
        break;
    }
    _linkNotice = bar.text;
    emit snackBarRequested(bar);
}

void MyHomePageState::changeBusVariant(const QString& variant) {
    if (!_applPort) {
        emit toastRequested(QStringLiteral("VelmarBox is not connected"));
        return;
    }
    // The layout settings belong to the database of the variant shown: the hard restart would
    // save those of the new variant, with this page's model. A layout that cannot be saved keeps
    // the variant, as the other variant's page would clear its changed flag.
    if (!saveLayoutBeforeLeaving(QStringLiteral(" The bus variant stays as it is; it can be "
                                                "switched once the layout is saved.")))
        return;
    PrefService::setString(key(CAN_LIN), variant);
    _applPort->write(setVariantCommand(variant));
    restartAppl(true);
}

bool MyHomePageState::switchChannel(const QString& channel) {
    const QString left = text(CAN_CHANNEL, key(CHANNEL0));
    // Only the CAN variant's layout settings are named after the channel. A layout that cannot be
    // saved keeps the channel, as its settings would no longer be saved.
    if (text(CAN_LIN, QString()) == QLatin1String(CAN_VARIANT) && channel != left &&
        !saveLayoutBeforeLeaving(QStringLiteral(" The channel stays %1; it can be switched once "
                                                "the layout is saved.")
                                     .arg(left)))
        return false;
    PrefService::setString(key(CAN_CHANNEL), channel);
    takeChannelLayout();
    return true;
}

void MyHomePageState::takeChannelLayout() {
    // Only the channel moved: the database and its model stay this page's.
    const LayoutHome now = LayoutHome::current();
    if (!_layoutHome || _selectionReplaced || _layoutHome->file != now.file ||
        _layoutHome->prefix == now.prefix)
        return;
    // The page goes on without a restart: the new channel's settings take the database's lists,
    // as the next start would, so that the page's next save writes them back with the user's
    // later changes only.
    try {
        LayoutFileSync::initSettingTofile();
    } catch (const std::exception& error) {
        console(QStringLiteral("Reading the layout failed: ") + QString::fromUtf8(error.what()));
        return;
    }
    _layoutHome = now;
}

bool MyHomePageState::boxGreeted() const {
    return _dispatcher && _dispatcher->boxStatus().boClientConnected;
}

ListAdapterVelmarBox MyHomePageState::boxInfo() const {
    return _dispatcher ? _dispatcher->boxStatus().boxInfo : ListAdapterVelmarBox{};
}

ListAdapterZivInfoProfilString MyHomePageState::nfcProfile() const {
    return _dispatcher ? _dispatcher->boxStatus().zivInfoProfil : ListAdapterZivInfoProfilString{};
}

void MyHomePageState::keepNfcProfile(const QString& timeStamp, const QString& uid) {
    if (_dispatcher)
        _dispatcher->boxStatus().zivInfoProfil = {timeStamp, uid};
}

int MyHomePageState::boxModeIndex() const {
    return _dispatcher ? _dispatcher->boxStatus().velmarBoxModeIndex : 0;
}

} // namespace velmar
