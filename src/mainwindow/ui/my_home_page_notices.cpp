// The main page's toasts, snack bars and banners, and the box link's questions to the user.

#include "mainwindow/ui/my_home_page.h"

#include "boxlink/ui/serial_port_dialog.h"
#include "boxlink/ui/wifi_connect_dialog.h"
#include "boxlink/wifi_nmcli_backend.h"
#include "shell/ui/restartable_root.h"
#include "shell/ui/show_toast.h"
#include "shell/ui/snack_bar.h"

#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>

namespace velmar {

namespace {

constexpr int NOTICE_AFTER_RESTART_SECONDS = 6;
// Long enough to read a file's path and the system's reason.
constexpr std::chrono::seconds LAYOUT_NOTICE_DURATION{10};

// Gives the snack bar source name for a notice's source. Showing and removing both go through
// here, so a removal names the same source the bar was shown with. ReceiveError leaves the switch
// and shares the final return with any value outside the list.
QString dispatcherSource(SnackBarNotice::Source source) {
    switch (source) {
    case SnackBarNotice::BusStatus:
        return QString::fromLatin1(snack_sources::BUS_STATUS);
    case SnackBarNotice::BoxLink:
        return QString::fromLatin1(snack_sources::BOX_LINK);
    case SnackBarNotice::ReceiveError:
        break;
    }
    return QString::fromLatin1(snack_sources::RECEIVE_ERROR);
}

} // namespace

// Ties the state's signals to what the user sees. Most bars carry a source name of their own,
// which tells them apart from bars of other origin. The last three connections work together to
// carry a notice across a restart.
void MyHomePage::connectNotices() {
    connect(_state, &MyHomePageState::toastRequested, this, &MyHomePage::showToastFor);
    connect(_state, &MyHomePageState::snackBarRequested, this,
            [this](const SnackBarNotice& notice) {
                // The notice gives milliseconds and the bar takes whole seconds; the cast cuts off
                // the rest, so 3500 ms becomes 3 s.
                SnackBar::showSnackBar(notice.text, this,
                                       std::chrono::duration_cast<std::chrono::seconds>(
                                           std::chrono::milliseconds(notice.durationMs)),
                                       notice.actionText, TimerSource::system(),
                                       dispatcherSource(notice.source));
            });
    connect(_state, &MyHomePageState::snackBarRemoved, this, [this](SnackBarNotice::Source source) {
        SnackBar::removeSource(this, dispatcherSource(source));
    });
    connect(_state, &MyHomePageState::colouredSnackBarRequested, this,
            [this](const QString& text, quint32 argb) {
                SnackBar* bar = SnackBar::showSnackBar(
                    text, this, std::chrono::seconds(3), QString(), TimerSource::system(),
                    QString::fromLatin1(snack_sources::SEED_KEY));
                // name() writes the colour without its alpha, so 0xFF43A047 becomes #43a047 and
                // the bar is opaque whatever alpha was sent.
                bar->setStyleSheet(QStringLiteral("QFrame { background-color: %1; }")
                                       .arg(QColor::fromRgba(argb).name()));
            });
    connect(_state, &MyHomePageState::copySnackBarRequested, this, [this](const QString& text) {
        SnackBar* bar = SnackBar::showSnackBar(
            text, this, std::chrono::seconds(6), QStringLiteral("copy"), TimerSource::system(),
            QString::fromLatin1(snack_sources::DIAGNOSTIC_RESPONSE));
        // The bar is the receiver, so the connection ends with it. The text is captured by value
        // because the click comes long after this signal.
        connect(bar->actionButton(), &QPushButton::clicked, bar,
                [text] { QGuiApplication::clipboard()->setText(text); });
    });
    connect(_state, &MyHomePageState::infoBannerRequested, this, [this](const QString& text) {
        SnackBar::showBanner(this, text, SnackBar::infoColour,
                             QString::fromLatin1(snack_sources::BOX_MODE));
    });
    connect(_state, &MyHomePageState::errorBannerRequested, this, [this](const QString& text) {
        SnackBar::showBanner(this, text, SnackBar::errorColour,
                             QString::fromLatin1(snack_sources::MQTT));
    });
    connect(_state, &MyHomePageState::messageRequested, this,
            [this](const QString& caption, const QString& text) {
                _setup.dialogs->showMessage(caption, text);
            });
    connect(_state, &MyHomePageState::layoutNotSaved, this, [this](const QString& text) {
        // Told while the page starts: shown once it is in its window.
        QTimer::singleShot(0, this, [this, text] {
            SnackBar::showSnackBar(text, this, LAYOUT_NOTICE_DURATION, QStringLiteral("ok"),
                                   *_setup.timers, QString::fromLatin1(snack_sources::LAYOUT));
        });
    });
    // Only kept here until restartRequested picks it up; a later notice replaces an earlier one.
    connect(_state, &MyHomePageState::noticeAfterRestart, this,
            [this](const QString& text) { _noticeAfterRestart = text; });
    connect(_state, &MyHomePageState::restartBegun, this, &MyHomePage::leavePage);
    // Without a RestartableRoot above the page there is nothing to rebuild, and the request ends
    // here.
    connect(_state, &MyHomePageState::restartRequested, this, [this] {
        auto* root = RestartableRoot::of(this);
        if (!root)
            return;
        // Connected before restart() is called, so the rebuilt signal is caught whether it comes
        // at once or later. The root is the receiver and the text is copied, because this page
        // does not outlive the rebuild. Being single-shot, the notice is not repeated after the
        // next restart.
        if (!_noticeAfterRestart.isEmpty()) {
            // Shown over the new interface, long enough to outlast the start-up view's 3 s.
            connect(
                root, &RestartableRoot::rebuilt, root,
                [notice = _noticeAfterRestart](QWidget* content) {
                    ShowToast::showToast(notice, content, NOTICE_AFTER_RESTART_SECONDS);
                },
                Qt::SingleShotConnection);
        }
        root->restart();
    });
}

// A toast asked for while the page is hidden is dropped, not kept for later.
void MyHomePage::showToast(const QString& text) {
    if (isVisible())
        ShowToast::showToast(text, this);
}

void MyHomePage::showToastFor(const QString& text, int milliseconds) {
    // Rounds up to whole seconds, with one second as the least: 2500 ms gives 3499 / 1000 = 3,
    // 3000 ms stays 3, and 0 ms gives 0, which is raised to 1.
    if (isVisible())
        ShowToast::showToast(text, this, std::max(1, (milliseconds + 999) / 1000));
}

void MyHomePage::showErrorSnackBar(const QString& text) {
    SnackBar::showSnackBar(text, this, std::chrono::seconds(3), QString());
}

// The dialog answers through done, which is handed on untouched along with the ports offered.
void MyHomePage::chooseSerialPort(const QStringList& offered, const QString& preselected,
                                  std::function<void(SerialPortDialogResult, QString)> done) {
    SerialPortDialog::choose(this, offered, preselected, std::move(done));
}

void MyHomePage::openDialogIpConnect(std::function<void(std::optional<QTcpSocket*>)> done) {
    // The velmar:: is needed: inside the class the plain name means this method, which hides the
    // free function. Each call gets a new backend, held by a shared pointer.
    velmar::openDialogIpConnect(this, std::make_shared<WifiNmcliBackend>(), *this, std::move(done));
}

} // namespace velmar
