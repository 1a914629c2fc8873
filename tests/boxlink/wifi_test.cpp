/*
 * Checks the box's Wi-Fi side from joining a network to the stored credentials. The join tests put
 * a fake backend under the join code: a test scripts what the backend lists, runs a join, then
 * checks the result code, the recorded requests and the number of pauses. The nmcli tests replace
 * the process call with a function that records argument lists and returns canned output, except
 * for one that runs with an empty PATH. The rest covers the text command that sets the box's mode,
 * the credentials it refuses, and settings read back through a temporary store.
 */
#include "boxlink/box_link_keys.h"
#include "boxlink/wifi_join_worker.h"
#include "boxlink/wifi_keys.h"
#include "boxlink/wifi_nmcli_backend.h"
#include "boxlink/wifi_settings.h"
#include "boxlink/wifi_setup_command.h"
#include "boxlink/wifi_win.h"
#include "support/fake_wifi_backend.h"
#include "support/temporary_app_data.h"
#include "support/temporary_settings.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmar;

namespace {

// The joins pass just "AX201" as the interface, so this longer text also tests that a part of the
// description is enough to pick the adapter.
const QString ADAPTER = QStringLiteral("Intel(R) Wi-Fi 6 AX201 160MHz");
const QString BOX = QStringLiteral("VELMARBOX");
const QString HOME = QStringLiteral("Home");

// A network without a saved profile has an empty profile name; with one, the profile is named like
// the network itself.
WifiNetworkEntry network(const QString& name, bool hasProfile = true, bool connected = false) {
    return {name, hasProfile ? name : QString(), connected};
}

class WifiWinTest : public ::testing::Test {
protected:
    // Every test starts with one adapter that sees both networks and is already connected to HOME,
    // so joining BOX means a real change of network.
    void SetUp() override {
        backend.interfaces = QStringList{ADAPTER};
        backend.networks[ADAPTER] = {network(BOX), network(HOME, true, true)};
    }

    // Runs one whole join without real waiting. The pause function returns true at once, checks
    // that a pause of one second was asked for, and counts the call, so a test can tell how often
    // the join looked again.
    int join(const QString& name = BOX, const QString& interface = QStringLiteral("AX201")) {
        WifiWin wifi(backend, [this](std::chrono::milliseconds duration) {
            EXPECT_EQ(duration, std::chrono::milliseconds(1000));
            ++waits;
            return true;
        });
        return wifi.open(name, interface);
    }

    test::FakeWifiBackend backend;
    // Adds up over all joins of one test; a test that joins more than once has to reset it before
    // counting.
    int waits = 0;
};

} // namespace

TEST_F(WifiWinTest, JoinConnectsWithTheSavedProfile) {
    backend.listingsUntilConnected = 2;
    EXPECT_EQ(join(), WifiJoinConnected);
    // One request goes out however many checks follow, and it names the full adapter description
    // although the join was given just a part of it.
    EXPECT_EQ(backend.requests(), QStringList{BOX + u'@' + ADAPTER});
    EXPECT_EQ(waits, 2);
}

TEST_F(WifiWinTest, AlreadyConnectedAnswersAtOnce) {
    EXPECT_EQ(join(HOME), WifiJoinConnected);
    // HOME is listed as connected from the start, so success has to come from the first listing,
    // without asking the backend to connect.
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(WifiWinTest, JoinFailures) {
    // A missing profile has its own result code, so a caller can tell it from the other failures
    // below, which all give the general one.
    backend.networks[ADAPTER] = {network(BOX, false)};
    EXPECT_EQ(join(), WifiJoinNoProfile) << "no profile of the network's name";

    backend.networks[ADAPTER] = {network(HOME)};
    EXPECT_EQ(join(), WifiJoinFailed) << "network not in reach";

    backend.networks[ADAPTER] = {network(BOX)};
    EXPECT_EQ(join(BOX, QStringLiteral("Realtek")), WifiJoinFailed) << "no such interface";

    // No value at all stands for a service that does not answer, as opposed to an empty list,
    // which would mean that there are no adapters.
    backend.interfaces.reset();
    EXPECT_EQ(join(), WifiJoinFailed) << "WLAN service not available";
    // Covers all four joins above: each must give up before a connect request is sent.
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(WifiWinTest, GivesUpAfterSixChecks) {
    // A refused request runs through the same six checks as an accepted one, so at one second per
    // pause both give up after about six seconds.
    for (const bool accepted : {true, false}) {
        backend.acceptConnect = accepted;
        backend.listingsUntilConnected = -1;
        waits = 0;
        EXPECT_EQ(join(), WifiJoinFailed);
        EXPECT_EQ(waits, 6);
    }
}

TEST_F(WifiWinTest, ConnectedNetworkIsFoundByNameAfterTheListChangedOrder) {
    // After the request the list is rescanned: another network, connected, now sits where the
    // box network was. Only the box network itself counts.
    backend.afterConnect = QList{network(HOME, true, true), network(BOX)};
    backend.listingsUntilConnected = -1;
    EXPECT_EQ(join(), WifiJoinFailed);

    // The opposite case: the box network moves from index 0 to index 1 after the request, and the
    // join must still find it there.
    backend.networks[ADAPTER] = {network(BOX), network(HOME)};
    backend.afterConnect = QList{network(HOME), network(BOX)};
    backend.listingsUntilConnected = 0;
    EXPECT_EQ(join(), WifiJoinConnected);
}

TEST_F(WifiWinTest, ListsOverAllInterfaces) {
    const QString second = QStringLiteral("USB adapter");
    // The interface without a name must be left out of the answer, and the two named ones keep
    // their order.
    backend.interfaces = QStringList{ADAPTER, QString(), second};
    backend.networks[QString()] = {};
    // HOME is seen by both adapters and must be listed once, at its first place; the network with
    // an empty name is dropped, and Cafe is added at the end.
    backend.networks[second] = {network(HOME), network(QString()), network(QStringLiteral("Cafe"))};
    // Listing does not pause, so no pause function is needed here.
    WifiWin wifi(backend, {});
    EXPECT_EQ(wifi.getAvailableInterfaces(), (QStringList{ADAPTER, second}));
    EXPECT_EQ(wifi.getAvailableNetworks(), (QStringList{BOX, HOME, QStringLiteral("Cafe")}));

    // An adapter whose networks cannot be listed makes the whole answer empty instead of giving a
    // partial list that looks complete.
    backend.networks.remove(second);
    EXPECT_FALSE(wifi.getAvailableNetworks());
    backend.interfaces.reset();
    // Unlike the network list, the interface list has no separate failure value: an unavailable
    // service reads as no interfaces.
    EXPECT_TRUE(wifi.getAvailableInterfaces().isEmpty());
}

TEST(IsolateWifiConnection, RepliesOnceAndStopsAtOnce) {
    auto backend = std::make_shared<test::FakeWifiBackend>();
    backend->interfaces = QStringList{ADAPTER};
    backend->networks[ADAPTER] = {network(BOX)};
    backend->listingsUntilConnected = 1;
    IsolateWifiConnection quick(backend, [](std::chrono::milliseconds) { return true; });
    QFuture<int> reply = quick.start(BOX, ADAPTER);
    reply.waitForFinished();
    EXPECT_EQ(reply.result(), WifiJoinConnected);

    // A join stopped during one of its pauses ends when that pause returns, without another
    // check; the later pauses of a join that went on pass at once.
    backend->listingsUntilConnected = -1;
    test::HeldFirstPause pause;
    IsolateWifiConnection slow(backend, pause.wait());
    // The fake is shared with the connection object, so it is changed after the first reply has
    // arrived and before the second join starts, when no join is reading it.
    backend->networks[ADAPTER] = {network(BOX), network(QStringLiteral("Other"))};
    reply = slow.start(QStringLiteral("Other"), ADAPTER);
    // Stopping before the join has reached its first pause would test a different path, so the
    // test waits until the pause is really being held.
    ASSERT_TRUE(test::waitUntil([&] { return pause.pauses() == 1; }));
    slow.stop();
    // The held pause has to be released before waiting for the reply, or the join could not end.
    pause.release();
    reply.waitForFinished();
    // A stopped join still delivers a result, so whoever waits on the future is not left hanging.
    EXPECT_EQ(reply.result(), WifiJoinFailed);
    EXPECT_EQ(pause.pauses(), 1);
}

TEST(WifiNmcliBackend, SplitsTerseLines) {
    // A colon separates fields and a backslash makes the next character literal, so *:My\:Net
    // gives "*" and "My:Net". A colon at the end opens one more, empty field, and an empty line is
    // one empty field rather than none.
    const QList<std::pair<QString, QStringList>> cases = {
        {QStringLiteral("wlan0:wifi"), {QStringLiteral("wlan0"), QStringLiteral("wifi")}},
        {QStringLiteral("*:My\\:Net"), {QStringLiteral("*"), QStringLiteral("My:Net")}},
        {QStringLiteral(" :back\\\\slash:"),
         {QStringLiteral(" "), QStringLiteral("back\\slash"), QString()}},
        {QString(), {QString()}},
    };
    for (const auto& [line, fields] : cases)
        EXPECT_EQ(WifiNmcliBackend::splitTerseLine(line), fields) << line.toStdString();
}

TEST(WifiNmcliBackend, DrivesNmcliWithArgumentLists) {
    QList<QStringList> calls;
    bool fail = false;
    // Answers by a word found among the arguments: "status" for devices, "show" for saved
    // connections, "list" for networks in reach. Any other call, such as connecting, succeeds with
    // empty output.
    WifiNmcliBackend backend([&](const QStringList& arguments) -> std::optional<QByteArray> {
        calls += arguments;
        if (fail)
            return std::nullopt;
        if (arguments.contains(QStringLiteral("status")))
            return QByteArray("eth0:ethernet\nwlp2s0:wifi\nlo:loopback\n");
        if (arguments.contains(QStringLiteral("show")))
            return QByteArray(
                "Wired:802-3-ethernet\nVELMARBOX:802-11-wireless\nMy\\:Net:802-11-wireless\n");
        if (arguments.contains(QStringLiteral("list")))
            return QByteArray(" :VELMARBOX\n*:My\\:Net\n :Cafe\n : \n");
        return QByteArray();
    });

    // Of the three devices, just the one of type wifi is an interface to offer.
    EXPECT_EQ(backend.interfaceDescriptions(), QStringList{QStringLiteral("wlp2s0")});
    const auto networks = backend.availableNetworks(QStringLiteral("wlp2s0"));
    ASSERT_TRUE(networks);
    // The row with a blank name is kept at this level.
    ASSERT_EQ(networks->size(), 4);
    // The profile is found by comparing the network's name with the saved wireless connections;
    // VELMARBOX is in both lists, while Cafe has no saved connection and gets an empty profile
    // name.
    EXPECT_EQ(networks->at(0).profileName, QStringLiteral("VELMARBOX"));
    EXPECT_FALSE(networks->at(0).connected);
    EXPECT_EQ(networks->at(1).name, QStringLiteral("My:Net"));
    EXPECT_TRUE(networks->at(1).connected);
    EXPECT_TRUE(networks->at(2).profileName.isEmpty()) << "no saved profile for Cafe";

    // The name is one element of the argument list, so blanks, semicolons and $() reach nmcli as
    // plain characters and no shell reads them.
    const QString hostile = QStringLiteral("Box; rm -rf ~ $(reboot)");
    EXPECT_TRUE(backend.connectProfile(hostile, QStringLiteral("wlp2s0")));
    EXPECT_EQ(calls.last(),
              (QStringList{QStringLiteral("--wait"), QStringLiteral("10"),
                           QStringLiteral("connection"), QStringLiteral("up"), QStringLiteral("id"),
                           hostile, QStringLiteral("ifname"), QStringLiteral("wlp2s0")}));
    // The index also fixes the order of calls: the devices first, then the saved connections, then
    // this listing. Another nmcli call added before it would shift the index.
    EXPECT_EQ(calls.at(2),
              (QStringList{QStringLiteral("-t"), QStringLiteral("-e"), QStringLiteral("yes"),
                           QStringLiteral("-f"), QStringLiteral("IN-USE,SSID"),
                           QStringLiteral("device"), QStringLiteral("wifi"), QStringLiteral("list"),
                           QStringLiteral("ifname"), QStringLiteral("wlp2s0"),
                           QStringLiteral("--rescan"), QStringLiteral("auto")}));

    // The runner holds this flag by reference, so from here each call fails. A failed call must
    // give no value, which differs from an empty list.
    fail = true;
    EXPECT_FALSE(backend.interfaceDescriptions());
    EXPECT_FALSE(backend.availableNetworks(QStringLiteral("wlp2s0")));
    EXPECT_FALSE(backend.connectProfile(BOX, QStringLiteral("wlp2s0")));
}

// Each opening of the connect dialog asks nmcli again: without nmcli nothing may be left open.
TEST(WifiNmcliBackend, AMissingNmcliLeavesNoDescriptorOpen) {
    QTemporaryDir emptyPath;
    ASSERT_TRUE(emptyPath.isValid());
    // The environment belongs to the whole process, so the old value is kept and put back at the
    // end. No ASSERT stands between the change and the restoring, since it would leave the
    // function early.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", emptyPath.path().toLocal8Bit());
    // QDir::System is needed to count descriptors such as pipes and sockets, whose links lead to
    // no ordinary file. The descriptor that the listing itself opens is in both counts and cancels
    // out.
    const auto openDescriptors = [] {
        return QDir(QStringLiteral("/proc/self/fd"))
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
            .size();
    };
    WifiNmcliBackend backend;
    const qsizetype before = openDescriptors();
    // Repeating the calls makes even a single descriptor lost per opening show up in the count.
    for (int opening = 0; opening < 3; ++opening) {
        EXPECT_FALSE(backend.interfaceDescriptions());
        EXPECT_FALSE(backend.availableNetworks(QStringLiteral("wlp2s0")));
    }
    EXPECT_EQ(openDescriptors(), before);
    qputenv("PATH", path);
}

TEST(WifiSetupCommand, CommandText) {
    EXPECT_EQ(wifiModeCommand(WifiMode::AccessPoint, BOX, QStringLiteral("192837465")),
              QStringLiteral("WIFI_MODE0CONFIG_STATIONVELMARBOX//192837465"));
    // The separator stays even when the password is empty, so the part after it is simply empty.
    EXPECT_EQ(wifiModeCommand(WifiMode::StationClient, HOME, QString()),
              QStringLiteral("WIFI_MODE1CONFIG_STATIONHome//"));
}

TEST(WifiSetupCommand, CredentialsThatWouldCorruptTheCommandAreRefused) {
    // The command joins name and password with "//". A name holding "//" or ending in "/" would
    // move that border: "net/" and "x" would give "net///x". A single slash inside a password does
    // no harm. Characters are accepted up to U+00FF and refused above it, as the euro sign at
    // U+20AC shows.
    const QList<std::tuple<QString, QString, bool>> cases = {
        {BOX, QStringLiteral("pass/word"), true},
        {QStringLiteral("Caf\u00e9 \u00fc"), QStringLiteral("\u00ff"), true},
        {QString(), QString(), true},
        {QStringLiteral("a//b"), QStringLiteral("x"), false},
        {QStringLiteral("net/"), QStringLiteral("x"), false},
        {BOX, QStringLiteral("p//w"), false},
        {QStringLiteral("Caf\u20ac"), QStringLiteral("x"), false},
        {BOX, QStringLiteral("\u4e2d\u6587"), false},
    };
    for (const auto& [ssid, password, accepted] : cases) {
        const auto problem = wifiCredentialsProblem(ssid, password);
        EXPECT_EQ(!problem.has_value(), accepted)
            << ssid.toStdString() << " " << password.toStdString();
        if (problem) {
            EXPECT_FALSE(problem->isEmpty());
        }
    }
}

namespace {

class WifiSettingsTest : public ::testing::Test {
protected:
    QByteArray settingsFile() const {
        // Settings have to be written out first, or the file would lag behind what the test has
        // just set.
        PrefService::flush();
        QFile file(settings.filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    test::TemporaryAppData appData;
    test::TemporarySettings settings;
};

} // namespace

TEST_F(WifiSettingsTest, DefaultsAreSettingsAndTheApPasswordIsStoredProtected) {
    EXPECT_EQ(WifiSettings::boxAddress(), QStringLiteral("192.168.4.1"));
    // The default must also be readable as a stored setting under its own key, not just through
    // the accessor.
    EXPECT_EQ(PrefService::getString(BOX_DEFAULT_ADDRESS), QStringLiteral("192.168.4.1"));
    EXPECT_EQ(WifiSettings::ssid(), BOX);
    EXPECT_EQ(WifiSettings::password(), QStringLiteral("192837465"));
    EXPECT_TRUE(
        PrefService::getString(BOX_AP_DEFAULT_PASSWORD)->startsWith(QStringLiteral("vsec1:")));
    EXPECT_FALSE(settingsFile().contains("192837465"));

    // An address saved under this key takes precedence over the default one.
    PrefService::setString(keys::VALIDE_IP_PREF_TAG, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(WifiSettings::boxAddress(), QStringLiteral("10.1.2.3"));
}

TEST_F(WifiSettingsTest, PasswordRoundTripAndClearOnesAreProtected) {
    ASSERT_TRUE(WifiSettings::storePassword(QStringLiteral("home-pass")));
    EXPECT_FALSE(settingsFile().contains("home-pass"));
    // Reading the settings again from the file proves that the protected form can be turned back
    // into the password, not just that a value was still in memory.
    settings.reload();
    EXPECT_EQ(WifiSettings::password(), QStringLiteral("home-pass"));

    // Writes an unprotected value past storePassword. The first read must return it and also
    // replace it by its protected form, which is why the file is checked after the read; the
    // second read then goes through the protected form.
    PrefService::setString(VALIDE_IP_PASSWORD_TAG, QStringLiteral("legacy-clear"));
    EXPECT_EQ(WifiSettings::password(), QStringLiteral("legacy-clear"));
    EXPECT_FALSE(settingsFile().contains("legacy-clear"));
    EXPECT_EQ(WifiSettings::password(), QStringLiteral("legacy-clear"));
}
