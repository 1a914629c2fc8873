/*
 * Tests two Wi-Fi dialogs: one joins a wireless network and opens a TCP connection to the box, the
 * other sends the box its network settings as a command. Interfaces, networks and joins come from
 * a fake backend, while TCP runs over loopback to a server inside the test. Messages to the user
 * are collected in notices, and choices are checked through PrefService. Connect tests finish when
 * the dialog's callback fills outcome; setup tests first bring up a connected port, since that
 * dialog writes through it.
 */
#include "boxlink/appl_port.h"
#include "boxlink/box_link_cipher.h"
#include "boxlink/box_link_context.h"
#include "boxlink/box_link_keys.h"
#include "boxlink/ui/wifi_connect_dialog.h"
#include "boxlink/ui/wifi_setup_dialog.h"
#include "boxlink/wifi_keys.h"
#include "boxlink/wifi_settings.h"
#include "support/fake_box.h"
#include "support/fake_box_context.h"
#include "support/fake_wifi_backend.h"
#include "support/recording_wifi_notices.h"
#include "support/temporary_app_data.h"
#include "support/temporary_settings.h"
#include "support/wait_until.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace velmar;

namespace {

const QString PC_ADAPTER = QStringLiteral("Intel(R) Wi-Fi 6 AX201");
const QString BOX_NETWORK = QStringLiteral("VELMARBOX");

// A network without a profile is listed with an empty profile name.
WifiNetworkEntry listedNetwork(const QString& name, bool hasProfile = true) {
    return {name, hasProfile ? name : QString(), false};
}

QPushButton* button(QWidget* dialog, const QString& text) {
    for (auto* candidate : dialog->findChildren<QPushButton*>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

template <typename T> T* child(QWidget* dialog, const char* name) {
    return dialog->findChild<T*>(QString::fromLatin1(name));
}

class WifiDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No port is given, so the system picks a free one; tests pass box.serverPort() on to the
        // dialog.
        ASSERT_TRUE(box.listen(QHostAddress::LocalHost));
        backend->interfaces = QStringList{PC_ADAPTER};
        backend->networks[PC_ADAPTER] = {listedNetwork(QStringLiteral("Home")),
                                         listedNetwork(BOX_NETWORK)};
        PrefService::setString(keys::VALIDE_IP_PREF_TAG, QStringLiteral("127.0.0.1"));
    }

    // Flushes first so that pending changes are in the file; a file that cannot be opened reads as
    // empty.
    QByteArray settingsFile() const {
        PrefService::flush();
        QFile file(settings.filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    test::TemporaryAppData appData;
    test::TemporarySettings settings;
    std::shared_ptr<test::FakeWifiBackend> backend = std::make_shared<test::FakeWifiBackend>();
    test::RecordingWifiNotices notices;
    QTcpServer box; // stands for the box's TCP port
};

class ConnectDialogTest : public WifiDialogTest {
protected:
    void TearDown() override {
        // A socket handed over by the dialog belongs to the receiver, here the test. The inner
        // value may be a null pointer, which delete accepts.
        if (outcome && *outcome)
            delete **outcome;
        delete dialog;
    }

    // Opens the dialog and points it at the test server. The join's pauses return at once, so a
    // join that polls to its end takes no real time; a test that needs another wait must set it
    // after this call and before clicking OK.
    SocketConnection* open() {
        dialog = openDialogIpConnect(nullptr, backend, notices,
                                     [this](std::optional<QTcpSocket*> result) {
                                         ASSERT_FALSE(outcome) << "answered twice";
                                         outcome = result;
                                     });
        dialog->setBoxTcpPort(box.serverPort());
        dialog->setJoinWait([](std::chrono::milliseconds) { return true; });
        return dialog;
    }

    void clickOkAndWait() {
        QTest::mouseClick(button(dialog, QStringLiteral("OK")), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([this] { return outcome.has_value(); }, 10000));
    }

    // Whether a connection the test makes now is the first the box's port has taken: one the
    // dialog made earlier would be queued before it.
    bool boxReachedOnlyByATestConnection() {
        QTcpSocket marker;
        marker.connectToHost(QHostAddress::LocalHost, box.serverPort());
        if (!marker.waitForConnected(5000) || !box.waitForNewConnection(5000))
            return false;
        const QTcpSocket* first = box.nextPendingConnection();
        // Connections are queued in order of arrival, so the ports match if the marker came first;
        // the last check rules out another one behind it.
        return first && first->peerPort() == marker.localPort() && !box.hasPendingConnections();
    }

    // Asks the row widget whether it was hidden itself. isVisible() would also be false whenever
    // the dialog is not on screen.
    bool rowShown(const char* controlName) {
        return !child<QWidget>(dialog, controlName)->parentWidget()->isHidden();
    }

    // Becomes null when the dialog is deleted, so the delete in TearDown is harmless after a test
    // has deleted it.
    QPointer<SocketConnection> dialog;
    // Two levels tell four cases apart: outer empty, no answer yet; inner empty, closed without a
    // result; inner null pointer, the box was not reached; otherwise a connected socket.
    std::optional<std::optional<QTcpSocket*>> outcome;
};

} // namespace

TEST_F(ConnectDialogTest, WithoutWlanInterfacesOkGoesStraightToTheAddress) {
    backend->interfaces = QStringList{};
    open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Connect to VelmarBox:"));
    EXPECT_TRUE(rowShown("networkChoice"));
    // With no interface to list networks, the choice still holds one entry, an empty one.
    EXPECT_EQ(child<QComboBox>(dialog, "networkChoice")->count(), 1);
    EXPECT_EQ(child<QComboBox>(dialog, "networkChoice")->itemText(0), QString());
    EXPECT_FALSE(rowShown("interfaceChoice"));
    EXPECT_EQ(child<QLineEdit>(dialog, "ipField")->text(), QStringLiteral("127.0.0.1"));

    clickOkAndWait();
    ASSERT_TRUE(*outcome);
    EXPECT_EQ((**outcome)->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ((**outcome)->peerPort(), box.serverPort());
    EXPECT_EQ(notices.toasts, QStringList{QStringLiteral("connected to VelmarBox 127.0.0.1")});
    EXPECT_TRUE(backend->requests().isEmpty());
    // An interface or network that was never chosen must not be stored, even though the connection
    // succeeded.
    EXPECT_FALSE(PrefService::getString(WLAN_INTERFACE));
    EXPECT_FALSE(PrefService::getString(VALIDE_IP_SSID_TAG));
}

TEST_F(ConnectDialogTest, StartChoosesStoredOrFirstEntries) {
    const QString second = QStringLiteral("USB stick");
    backend->interfaces = QStringList{PC_ADAPTER, second};
    backend->networks[second] = {listedNetwork(QStringLiteral("Cafe"))};
    PrefService::setString(WLAN_INTERFACE, second);
    PrefService::setString(VALIDE_IP_SSID_TAG, BOX_NETWORK);
    open();
    EXPECT_EQ(dialog->modeDataStr(), second);
    EXPECT_EQ(dialog->wlanNetworkStr(), BOX_NETWORK);
    // The list joins the networks of both interfaces in interface order. That is why the stored
    // VELMARBOX can be selected along with the USB stick, which itself lists just Cafe.
    EXPECT_EQ(dialog->networks(),
              (QStringList{QStringLiteral("Home"), BOX_NETWORK, QStringLiteral("Cafe")}));
    EXPECT_EQ(child<QComboBox>(dialog, "networkChoice")->currentText(), BOX_NETWORK);
    // open() overwrites the pointer, and TearDown deletes just the last dialog, so this one has to
    // go first.
    delete dialog;

    // Stored names that are no longer offered fall back to the first interface and the first
    // network, and a missing address to the built-in one.
    PrefService::setString(WLAN_INTERFACE, QStringLiteral("gone"));
    PrefService::setString(VALIDE_IP_SSID_TAG, QStringLiteral("out of reach"));
    PrefService::remove(keys::VALIDE_IP_PREF_TAG);
    open();
    EXPECT_EQ(dialog->modeDataStr(), PC_ADAPTER);
    EXPECT_EQ(dialog->wlanNetworkStr(), QStringLiteral("Home"));
    EXPECT_EQ(child<QLineEdit>(dialog, "ipField")->text(), QStringLiteral("192.168.4.1"));
}

TEST_F(ConnectDialogTest, StationModeSkipsTheJoin) {
    open();
    EXPECT_TRUE(rowShown("interfaceChoice"));
    child<QCheckBox>(dialog, "stationModeSwitch")->click();
    // The switch is stored on the click itself, before OK.
    EXPECT_EQ(PrefService::getBool(STATION_MODE), true);
    EXPECT_FALSE(rowShown("networkChoice"));
    EXPECT_FALSE(rowShown("interfaceChoice"));
    clickOkAndWait();
    EXPECT_TRUE(*outcome);
    EXPECT_TRUE(backend->requests().isEmpty());
    // The interface is remembered even though station mode made no join request.
    EXPECT_EQ(PrefService::getString(WLAN_INTERFACE), PC_ADAPTER);
}

TEST_F(ConnectDialogTest, JoinThenConnect) {
    PrefService::setString(VALIDE_IP_SSID_TAG, BOX_NETWORK);
    open();
    clickOkAndWait();
    // The backend records a request as network@interface, here VELMARBOX@Intel(R) Wi-Fi 6 AX201.
    EXPECT_EQ(backend->requests(), QStringList{BOX_NETWORK + u'@' + PC_ADAPTER});
    ASSERT_TRUE(*outcome);
    EXPECT_TRUE(notices.snackBars.isEmpty());
    EXPECT_EQ(PrefService::getString(VALIDE_IP_SSID_TAG), BOX_NETWORK);
    EXPECT_EQ(PrefService::getString(WLAN_INTERFACE), PC_ADAPTER);
}

TEST_F(ConnectDialogTest, NetworkWithoutProfileAsksForAManualJoinAndStillConnects) {
    // Without a profile the user is asked to join by hand, but the dialog still goes on to the TCP
    // connection.
    backend->networks[PC_ADAPTER] = {listedNetwork(BOX_NETWORK, false)};
    open();
    clickOkAndWait();
    EXPECT_EQ(notices.snackBars, QStringList{QStringLiteral(
                                     "please connect  to VELMARBOX manually for the first time")});
    ASSERT_TRUE(*outcome);
    EXPECT_EQ(notices.toasts, QStringList{QStringLiteral("connected to VelmarBox 127.0.0.1")});
}

TEST_F(ConnectDialogTest, FailedJoinClosesWithoutResult) {
    // With -1 the join never succeeds and runs to its failure.
    backend->listingsUntilConnected = -1;
    open();
    clickOkAndWait();
    // The inner optional is empty: the dialog gave up before trying the box, unlike a box that
    // does not answer, which yields a null socket.
    EXPECT_FALSE(*outcome);
    EXPECT_EQ(notices.toasts, QStringList{QStringLiteral("connection to VELMARBOX not possible ")});
    EXPECT_TRUE(boxReachedOnlyByATestConnection()) << "no TCP connection after a failed join";
}

TEST_F(ConnectDialogTest, ClosedDuringTheJoinAnswersOnceAndShowsNothingMore) {
    backend->listingsUntilConnected = -1;
    open();
    // Holds the join in its first pause, so the dialog can be closed while the join is certainly
    // under way.
    test::HeldFirstPause pause;
    dialog->setJoinWait(pause.wait());
    QTest::mouseClick(button(dialog, QStringLiteral("OK")), Qt::LeftButton);
    EXPECT_TRUE(dialog->busy());
    // Closing before the join has reached its pause would test a different case.
    ASSERT_TRUE(test::waitUntil([&] { return pause.pauses() == 1; }));
    dialog->reject(); // Escape
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(*outcome);

    // The join goes on to its failure, whose reply reaches the closed dialog.
    pause.release();
    // The worker must have finished and its posted reply must have been delivered before the
    // missing toast means anything.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // More than one pause shows that the join really ran on after the dialog was closed.
    EXPECT_GT(pause.pauses(), 1);
    EXPECT_TRUE(notices.toasts.isEmpty());
    EXPECT_TRUE(boxReachedOnlyByATestConnection());
}

TEST_F(ConnectDialogTest, AddressProblems) {
    open();
    auto* field = child<QLineEdit>(dialog, "ipField");
    field->clear();
    // The keys arrive one at a time: the final a is rejected with a toast, and the text before it
    // stays.
    QTest::keyClicks(field, QStringLiteral("192.168.4a"));
    EXPECT_EQ(field->text(), QStringLiteral("192.168.4"));
    EXPECT_EQ(notices.toasts, QStringList{QStringLiteral("Enter Valid Ip adress")});
    // Station mode leaves out the join, so OK goes straight to the address check.
    child<QCheckBox>(dialog, "stationModeSwitch")->click();
    clickOkAndWait();
    EXPECT_FALSE(*outcome) << "three groups are no address";
    EXPECT_EQ(notices.toasts.last(), QStringLiteral("Enter Valid IP Adress"));
    // The refused address must not replace the stored one.
    EXPECT_EQ(PrefService::getString(keys::VALIDE_IP_PREF_TAG), QStringLiteral("127.0.0.1"));
}

TEST_F(ConnectDialogTest, BoxNotReachableGivesAResultWithoutSocket) {
    // Set beforehand so that the failed connection can be seen to switch it off.
    PrefService::setBool(keys::autoconnectBo, true);
    PrefService::setBool(STATION_MODE, true);
    // Read before close(), because a server that is not listening reports port 0. For the same
    // reason the port set by open() is replaced below.
    const quint16 closedPort = box.serverPort();
    box.close();
    open();
    dialog->setBoxTcpPort(closedPort);
    clickOkAndWait();
    // A result is present but its socket is null, which sets this case apart from a cancelled
    // dialog or a failed join.
    ASSERT_TRUE(outcome->has_value());
    EXPECT_EQ(**outcome, nullptr);
    EXPECT_EQ(notices.toasts, QStringList{QStringLiteral("VelmarBox 127.0.0.1 not available")});
    EXPECT_EQ(PrefService::getBool(keys::autoconnectBo), false);
}

TEST_F(ConnectDialogTest, RefreshListsTheNetworksAgainAndCancelGivesNoResult) {
    open();
    // Added after the dialog has read its list, so the count goes from 2 to 3 through Refresh
    // alone.
    backend->networks[PC_ADAPTER] += listedNetwork(QStringLiteral("New"));
    QTest::mouseClick(button(dialog, QStringLiteral("Refresh")), Qt::LeftButton);
    EXPECT_EQ(child<QComboBox>(dialog, "networkChoice")->count(), 3);
    QTest::mouseClick(button(dialog, QStringLiteral("Cancel")), Qt::LeftButton);
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(*outcome);
}

TEST_F(WifiDialogTest, BoxPortTakesTheSocketOfTheConnectDialog) {
    test::FakeBoxLinkContext context;
    QPointer<SocketConnection> dialog;
    // The port's own callback is passed to the dialog, so the socket goes directly to the port and
    // the test does not own it.
    context.ipAnswer = [&](SocketConnection::Done done) {
        dialog = openDialogIpConnect(nullptr, backend, notices, std::move(done));
        dialog->setBoxTcpPort(box.serverPort());
    };
    // No join takes place in station mode, so the dialog needs no replacement for the join's
    // pauses.
    PrefService::setBool(STATION_MODE, true);
    ApplPort port(context, 1);
    QSignalSpy finished(&port, &ApplPort::connectFinished);
    port.connect(); // autoconnectBo is absent: the dialog is shown
    ASSERT_TRUE(dialog);
    QTest::mouseClick(button(dialog, QStringLiteral("OK")), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.socket()->peerPort(), box.serverPort());
}

namespace {

class SetupDialogTest : public WifiDialogTest {
protected:
    void SetUp() override {
        // The base step stores the loopback address; with autoconnect on as well, the port
        // connects without showing a dialog.
        WifiDialogTest::SetUp();
        PrefService::setBool(keys::autoconnectBo, true);
        port.setBoxTcpPort(fakeBox.listenTcp());
        // Created before connect() so that the signal cannot be missed.
        QSignalSpy finished(&port, &ApplPort::connectFinished);
        port.connect();
        ASSERT_TRUE(finished.wait(10000));
        ASSERT_TRUE(port.isOpen());
        // The port can be open before the box has accepted the connection, so both ends are
        // awaited.
        ASSERT_TRUE(QTest::qWaitFor([this] { return fakeBox.hasPeer(); }, 5000));
    }

    WifiSetupDialog* open(ApplPort* through) {
        // Reset here because a test may open the dialog more than once.
        closed = false;
        dialog = openDialogIpConfig(nullptr, through, notices, [this] { closed = true; });
        return dialog;
    }

    void clickOk() { QTest::mouseClick(button(dialog, QStringLiteral("OK")), Qt::LeftButton); }

    // The box deciphers exactly one command, `command`.
    void expectCommand(const QString& command) {
        ASSERT_TRUE(fakeBox.waitForCommands(1));
        EXPECT_EQ(fakeBox.commands(), QList<QByteArray>{command.toLatin1()});
    }

    test::FakeBox fakeBox{boxLinkCipher()};
    test::FakeBoxLinkContext context;
    // Built from context, so it must be declared after it; it is then also destroyed first.
    ApplPort port{context, 1};
    QPointer<WifiSetupDialog> dialog;
    bool closed = false;
};

} // namespace

TEST_F(SetupDialogTest, OkWithTheDefaultsSendsTheAccessPointCommand) {
    open(&port);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("VelmarBox Wifi Setting :"));
    EXPECT_EQ(child<QLineEdit>(dialog, "ssidField")->text(), BOX_NETWORK);
    EXPECT_EQ(child<QLineEdit>(dialog, "passwordField")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<QComboBox>(dialog, "modeChoice")->currentText(),
              QStringLiteral("Access Point"));
    clickOk();
    // The command carries the mode digit after WIFI_MODE, the network name after CONFIG_STATION,
    // and the password after two slashes. Access Point is mode 0.
    expectCommand(QStringLiteral("WIFI_MODE0CONFIG_STATIONVELMARBOX//192837465"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return closed; }, 5000));
    EXPECT_EQ(PrefService::getString(VALIDE_IP_SSID_TAG), BOX_NETWORK);
    EXPECT_EQ(PrefService::getString(WIFI_MODE), QStringLiteral("0"));
    EXPECT_EQ(WifiSettings::password(), QStringLiteral("192837465"));
    // The password can be read back through WifiSettings, but must not stand in the settings file
    // as plain text.
    EXPECT_FALSE(settingsFile().contains("192837465"));
}

TEST_F(SetupDialogTest, StationClientWithEmptyPasswordAndReopening) {
    open(&port);
    child<QLineEdit>(dialog, "ssidField")->setText(QStringLiteral("Lab Net"));
    child<QLineEdit>(dialog, "passwordField")->clear();
    child<QComboBox>(dialog, "modeChoice")->setCurrentText(QStringLiteral("Station client"));
    clickOk();
    // An empty password is allowed: the command then ends with the two slashes. Station client is
    // mode 1.
    expectCommand(QStringLiteral("WIFI_MODE1CONFIG_STATIONLab Net//"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return closed; }, 5000));
    EXPECT_EQ(PrefService::getString(WIFI_MODE), QStringLiteral("1"));

    open(&port);
    // The mode is not restored: the chooser starts at Access Point although 1 is stored. Name and
    // password are restored, and a stored empty password is not replaced by the default.
    EXPECT_EQ(child<QComboBox>(dialog, "modeChoice")->currentText(),
              QStringLiteral("Access Point"));
    EXPECT_EQ(child<QLineEdit>(dialog, "ssidField")->text(), QStringLiteral("Lab Net"));
    EXPECT_EQ(child<QLineEdit>(dialog, "passwordField")->text(), QString());
    delete dialog;
}

TEST_F(SetupDialogTest, CredentialsThatWouldCorruptTheCommandAreRefused) {
    open(&port);
    // The first name contains the two slashes that separate name from password in the command. The
    // second password contains a euro sign, which Latin-1 cannot represent.
    for (const auto& [ssid, password] :
         {std::pair{QStringLiteral("Lab//Net"), QStringLiteral("pw")},
          std::pair{QStringLiteral("Lab"), QStringLiteral("p\u20acw")}}) {
        child<QLineEdit>(dialog, "ssidField")->setText(ssid);
        child<QLineEdit>(dialog, "passwordField")->setText(password);
        notices.toasts.clear();
        clickOk();
        EXPECT_EQ(notices.toasts.size(), 1);
    }
    // A refusal keeps the dialog open, which also lets the loop reuse it for the second pair.
    EXPECT_FALSE(closed);
    EXPECT_FALSE(PrefService::getString(VALIDE_IP_SSID_TAG));
    EXPECT_FALSE(PrefService::getString(WIFI_MODE));
    delete dialog;
    // Nothing was sent: a command written now is the first the box receives.
    ASSERT_TRUE(port.write(QStringLiteral("LATER")));
    expectCommand(QStringLiteral("LATER"));
}

TEST_F(SetupDialogTest, NothingIsStoredWhenTheCommandCannotLeave) {
    ApplPort unconnected(context, 1);
    // Covers having no port at all and having one that was never connected; both must give the
    // same message.
    for (ApplPort* through : {static_cast<ApplPort*>(nullptr), &unconnected}) {
        open(through);
        child<QLineEdit>(dialog, "ssidField")->setText(QStringLiteral("Lab"));
        clickOk();
        EXPECT_EQ(notices.toasts.last(),
                  QStringLiteral("VelmarBox is not connected: Wifi setting not sent"));
        EXPECT_FALSE(closed);
        // Storing has to wait for a successful write, or the settings would name a network the box
        // was never told about.
        EXPECT_FALSE(PrefService::getString(VALIDE_IP_SSID_TAG));
        EXPECT_FALSE(PrefService::getString(VALIDE_IP_PASSWORD_TAG));
        EXPECT_FALSE(PrefService::getString(WIFI_MODE));
        QTest::mouseClick(button(dialog, QStringLiteral("cancel")), Qt::LeftButton);
        EXPECT_TRUE(closed);
    }
}

TEST_F(SetupDialogTest, DefaultDeleteAndEyeButtons) {
    // Both stored values differ from the defaults, so the default button has a visible effect on
    // each field.
    PrefService::setString(VALIDE_IP_SSID_TAG, QStringLiteral("Lab"));
    WifiSettings::storePassword(QStringLiteral("lab-pass"));
    open(&port);
    auto* ssid = child<QLineEdit>(dialog, "ssidField");
    auto* password = child<QLineEdit>(dialog, "passwordField");
    EXPECT_EQ(password->text(), QStringLiteral("lab-pass"));

    child<QAction>(dialog, "togglePassword")->trigger();
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    child<QAction>(dialog, "togglePassword")->trigger();
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    child<QAction>(dialog, "clearSsid")->trigger();
    EXPECT_TRUE(ssid->text().isEmpty());

    // Moves the mode away from its default, so the reset below can be seen.
    child<QComboBox>(dialog, "modeChoice")->setCurrentText(QStringLiteral("Station client"));
    QTest::mouseClick(button(dialog, QStringLiteral("default")), Qt::LeftButton);
    EXPECT_EQ(ssid->text(), BOX_NETWORK);
    EXPECT_EQ(password->text(), QStringLiteral("192837465"));
    EXPECT_EQ(child<QComboBox>(dialog, "modeChoice")->currentText(),
              QStringLiteral("Access Point"));
    // The default button changes the fields alone; the stored name stays until OK.
    EXPECT_EQ(PrefService::getString(VALIDE_IP_SSID_TAG), QStringLiteral("Lab"))
        << "nothing stored";
    delete dialog;
}
