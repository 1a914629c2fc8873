// The main road with two real application instances, each its own process with its own settings
// and data folders: the first one's main page on the fake box over loopback TCP, publishing to its
// local relay server and to a real mosquitto broker; the second one's main page as relay
// subscriber of the first one's server. Both import the demo database at their first start.
#include "boxlink/box_link_cipher.h"
#include "boxlink/box_link_keys.h"
#include "boxlink/mqtt_client.h"
#include "boxlink/mqtt_keys.h"
#include "boxlink/relay_keys.h"
#include "busdb/busdb_keys.h"
#include "cards/cards_keys.h"
#include "mainwindow/home_page_keys.h"
#include "shell/pref_key.h"
#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "support/box_process.h"
#include "support/fake_box.h"
#include "support/free_port.h"
#include "support/mosquitto_broker.h"
#include "support/temporary_settings.h"
#include "trace/trace_record.h"

#include "home_page_driver_output.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace velmar;
using namespace velmar::test;
namespace rec = velmar::trace_record;

namespace {

constexpr int START_MS = 60000; // a first start imports the demo database and restarts
constexpr int WAIT_MS = 20000;
constexpr int DRIVER_RUN_MS = 240000;

// One application instance: its own folder for settings, databases and per-user data, and the
// driver process on them. What the driver reports is collected as JSON objects.
class AppInstance {
public:
    // Writes the settings both instances share, then `own` on top, and binds the test's own
    // settings again.
    AppInstance(TemporarySettings& testSettings, quint16 relayPort,
                const std::function<void()>& own) {
        QDir(_dir.path()).mkpath(QStringLiteral("db"));
        PrefService::resetForTesting();
        PrefService::init(settingsFile());
        PrefService::setString(key(APPL_LOCALPATH), _dir.filePath(QStringLiteral("db")));
        PrefService::setString(key(APPL_WORK_LOCAL_PATH), _dir.path());
        PrefService::setString(key(CAN_LIN), key(CAN_VARIANT));
        PrefService::setString(key(CAN_CHANNEL), key(CHANNEL0));
        PrefService::setBool(key(cards_keys::INTEGER_HEX), false);
        PrefService::setBool(key(home_keys::LOCAL_SERVER_ENABLE), true);
        PrefService::setString(key(LOCAL_SERVER_IP), QStringLiteral("127.0.0.1"));
        PrefService::setString(key(LOCAL_SERVER_PORT), QString::number(relayPort));
        PrefService::setInt(key(keys::CONNECTION_TYPE), 1);
        own();
        testSettings.reload();
    }

    ~AppInstance() {
        _process.kill();
        _process.waitForFinished(5000);
    }

    void start(quint16 boxPort) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), _dir.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        _process.setProcessEnvironment(environment);
        QObject::connect(&_process, &QProcess::readyReadStandardOutput, [this] { take(); });
        // Read as it comes, so that a full pipe never stops the driver.
        QObject::connect(&_process, &QProcess::readyReadStandardError,
                         [this] { _console += _process.readAllStandardError(); });
        _process.start(QStringLiteral(HOME_PAGE_DRIVER),
                       {settingsFile(), QString::number(boxPort), QString::number(DRIVER_RUN_MS)});
    }

    bool waitFor(const std::function<bool()>& condition, int timeoutMs = WAIT_MS) {
        return QTest::qWaitFor(
                   [&] { return condition() || _process.state() == QProcess::NotRunning; },
                   timeoutMs) &&
               condition();
    }
    bool waitForReady() {
        return waitFor(
            [this] {
                return std::any_of(_reports.begin(), _reports.end(),
                                   [](const QJsonObject& o) { return o.contains("ready"); });
            },
            START_MS);
    }

    // The trace records reported so far.
    QList<QStringList> records() const {
        QList<QStringList> result;
        for (const QJsonObject& report : _reports) {
            if (report.contains("record"))
                result.append(report.value("record").toVariant().toStringList());
        }
        return result;
    }
    // The last rows reported for a message card.
    QStringList rows(int messageIndex) const {
        QStringList result;
        for (const QJsonObject& report : _reports) {
            if (report.value("rows").toInt(-1) == messageIndex)
                result = report.value("texts").toVariant().toStringList();
        }
        return result;
    }
    // The toasts shown so far, and the main area the page shows now.
    QStringList toasts() const { return texts("toast"); }
    QString area() const { return texts("area").value(texts("area").size() - 1); }
    // The user presses the page's connect button.
    void pressConnect() { _process.write("connect\n"); }

    // What the driver wrote besides its reports, for failure messages.
    std::string diagnostics() { return (_console + _process.readAllStandardError()).toStdString(); }

private:
    QStringList texts(const char* name) const {
        QStringList result;
        for (const QJsonObject& report : _reports) {
            if (report.contains(QLatin1String(name)))
                result.append(report.value(QLatin1String(name)).toString());
        }
        return result;
    }

    QString settingsFile() const { return _dir.filePath(QStringLiteral("settings.json")); }

    void take() {
        _pending += _process.readAllStandardOutput();
        const QByteArray prefix(home_page_driver::LINE_PREFIX);
        for (qsizetype end = _pending.indexOf('\n'); end >= 0; end = _pending.indexOf('\n')) {
            const QByteArray line = _pending.left(end);
            _pending.remove(0, end + 1);
            if (line.startsWith(prefix))
                _reports.append(QJsonDocument::fromJson(line.mid(prefix.size())).object());
            else
                _console += line + '\n';
        }
    }

    QTemporaryDir _dir;
    QProcess _process;
    QByteArray _pending;
    QByteArray _console;
    QList<QJsonObject> _reports;
};

bool decodesEngineData(const QStringList& rows) {
    return rows.contains(QStringLiteral("EngineSpeed  :    2500")) &&
           rows.contains(QStringLiteral("EngineTorque  :    -100"));
}

// The index of EngineData in the records so far, -1 while none came.
int engineIndex(const QList<QStringList>& records) {
    for (const QStringList& record : records) {
        if (record.value(rec::IdentifierKey) == QLatin1String("0x100(RX0)"))
            return record.value(rec::MessageIndex).toInt();
    }
    return -1;
}

// The user presses connect: the page greets the box, the box answers and is asked for its frames,
// and its EngineData frames decode into the card.
void connectAndDecode(AppInstance& application, BoxProcess& box) {
    application.pressConnect();
    ASSERT_TRUE(box.waitFor("greeted")) << application.diagnostics();
    ASSERT_TRUE(box.waitFor("sending")) << application.diagnostics();
    ASSERT_TRUE(application.waitFor([&] { return engineIndex(application.records()) >= 0; }))
        << application.diagnostics();
    const int engine = engineIndex(application.records());
    EXPECT_TRUE(application.waitFor([&] { return decodesEngineData(application.rows(engine)); }))
        << application.rows(engine).join(u'|').toStdString();
    EXPECT_EQ(application.area(), "cards");
}

} // namespace

// Over loopback TCP: the application starts before the box, the box is started and the user
// connects; then the box goes away mid-stream and comes back, all in one application run.
TEST(HomePageEndToEnd, ALateBoxAndABoxThatComesBackReachTheCardsWithoutARestart) {
    TemporarySettings settings;
    const quint16 boxPort = freePort();
    AppInstance application(settings, freePort(), [] {
        PrefService::setBool(key(keys::autoconnectBo), true);
        PrefService::setString(key(keys::VALIDE_IP_PREF_TAG), QStringLiteral("127.0.0.1"));
        PrefService::setBool(key(home_keys::LOCAL_SERVER_ENABLE), false);
    });
    application.start(boxPort);
    // Nobody answers on the box's port: the page offers the connection.
    ASSERT_TRUE(application.waitFor([&] { return application.area() == "welcome"; }, START_MS))
        << application.diagnostics();
    // The toast and the area are reported apart: either may come first.
    EXPECT_TRUE(application.waitFor(
        [&] { return application.toasts().contains("VelmarBox 127.0.0.1 not available"); },
        START_MS))
        << application.diagnostics();

    BoxProcess box(QStringLiteral(BOX_PROCESS));
    ASSERT_TRUE(box.start({QStringLiteral("tcp"), QString::number(boxPort)}));
    ASSERT_NO_FATAL_FAILURE(connectAndDecode(application, box));

    // The box goes away: the user is told at once and may connect again.
    box.kill();
    ASSERT_TRUE(application.waitFor([&] { return application.area() == "welcome"; }))
        << application.diagnostics();
    EXPECT_TRUE(application.toasts().filter("lost").size() == 1)
        << application.toasts().join(u'|').toStdString();

    // The box is back: a new connection greets it and its frames arrive again.
    ASSERT_TRUE(box.start({QStringLiteral("tcp"), QString::number(boxPort)}));
    const qsizetype before = application.records().size();
    application.pressConnect();
    ASSERT_TRUE(box.waitFor("greeted")) << application.diagnostics();
    ASSERT_TRUE(box.waitFor("sending")) << application.diagnostics();
    EXPECT_TRUE(application.waitFor([&] { return application.records().size() > before + 2; }))
        << application.diagnostics();
    EXPECT_EQ(application.area(), "cards");
}

// Over a pseudo-terminal: the stored serial port appears only after the start.
TEST(HomePageEndToEnd, ASerialBoxPluggedInAfterTheStartReachesTheCards) {
    TemporarySettings settings;
    QTemporaryDir links;
    const QString device = links.filePath(QStringLiteral("ttyVelmarBox"));
    AppInstance application(settings, freePort(), [&] {
        PrefService::setInt(key(keys::CONNECTION_TYPE), 0);
        PrefService::setBool(key(keys::autoconnectBo), true);
        PrefService::setString(key(keys::SERIAL_PORT), device);
        PrefService::setBool(key(home_keys::LOCAL_SERVER_ENABLE), false);
    });
    application.start(freePort());
    ASSERT_TRUE(application.waitFor([&] { return application.area() == "welcome"; }, START_MS))
        << application.diagnostics();

    BoxProcess box(QStringLiteral(BOX_PROCESS));
    ASSERT_TRUE(box.start({QStringLiteral("pty"), device}));
    ASSERT_NO_FATAL_FAILURE(connectAndDecode(application, box));
}

TEST(HomePageEndToEnd, BoxFramesReachTheTraceTheRelayTheBrokerAndTheSubscribingInstance) {
    if (!MosquittoBroker::isInstalled())
        GTEST_SKIP() << "mosquitto is not installed";
    TemporarySettings settings; // the box-link cipher of the fake box reads its key setting
    MosquittoBroker broker;
    ASSERT_TRUE(broker.isRunning()) << broker.output().toStdString();
    FakeBox box(boxLinkCipher());
    const quint16 boxPort = box.listenTcp();
    ASSERT_NE(boxPort, 0);
    const quint16 relayPort = freePort();

    AppInstance publisher(settings, relayPort, [&] {
        PrefService::setBool(key(keys::autoconnectBo), true);
        PrefService::setString(key(keys::VALIDE_IP_PREF_TAG), QStringLiteral("127.0.0.1"));
        PrefService::setString(key(home_keys::LOCAL_SERVER_VARIANT), key(home_keys::PUBLISH));
        PrefService::setBool(key(home_keys::MQTT_SERVER_ENABLE), true);
        PrefService::setString(key(home_keys::MQTT_SERVER_VARIANT), key(home_keys::PUBLISH));
        PrefService::setString(key(MQTT_SERVER_TAG),
                               QStringLiteral("127.0.0.1/%1///RoomHomePage").arg(broker.port()));
    });
    AppInstance follower(settings, relayPort, [] {
        PrefService::setString(key(home_keys::LOCAL_SERVER_VARIANT), QStringLiteral("Subscribe"));
        PrefService::setBool(key(home_keys::MQTT_SERVER_ENABLE), false);
    });

    // The broker's subscriber listens before anything is published.
    MqttClient mqttListener(MqttBrokerSettings{"127.0.0.1", broker.port(), {}, {}, "RoomHomePage"});
    QSignalSpy mqttConnected(&mqttListener, &MqttClient::connectFinished);
    mqttListener.connectToBroker();
    ASSERT_TRUE(mqttConnected.wait(WAIT_MS));
    QSignalSpy subscribed(&mqttListener, &MqttClient::subscribed);
    ASSERT_TRUE(mqttListener.subscribe());
    ASSERT_TRUE(subscribed.wait(WAIT_MS));
    QByteArray mqttText;
    QObject::connect(&mqttListener, &MqttClient::messageReceived,
                     [&](const QByteArray& payload) { mqttText += payload; });

    publisher.start(boxPort);
    ASSERT_TRUE(publisher.waitForReady()) << publisher.diagnostics();
    QTcpSocket plainClient;
    plainClient.connectToHost(QHostAddress::LocalHost, relayPort);
    ASSERT_TRUE(plainClient.waitForConnected(WAIT_MS));
    follower.start(boxPort);
    ASSERT_TRUE(follower.waitForReady()) << follower.diagnostics();

    // The box waits for the page's greeting and answers it; then the cards ask for the frames.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return box.commands().contains(QByteArray("START_SENDINGchannel0")); }, WAIT_MS))
        << publisher.diagnostics();
    EXPECT_TRUE(box.greeted());
    EXPECT_TRUE(box.commands().first().startsWith("REDAVIRAVUDEDUV"))
        << box.commands().join("|").toStdString();

    // EngineData: EngineSpeed 2500 rpm, CoolantTemp 50 degC, ThrottlePosition 51.2 %,
    // EngineTorque -100 Nm, EngineAliveCounter 5.
    box.send(FakeBox::record(0x100, 1'000'000, QByteArray::fromHex("10275a80ff380500"), 0x88));

    ASSERT_TRUE(publisher.waitFor([&] { return !publisher.records().isEmpty(); }))
        << publisher.diagnostics();
    const QStringList record = publisher.records().first();
    ASSERT_EQ(record.size(), rec::SIZE);
    EXPECT_EQ(record[rec::Kind], key(rec::KIND_TRACE));
    EXPECT_EQ(record[rec::TimeOfDay], "00:00:01.000");
    EXPECT_EQ(record[rec::IdentifierKey], "0x100(RX0)");
    EXPECT_EQ(record[rec::DataHex], "10-27-5A-80-FF-38-05-00");
    EXPECT_EQ(record[rec::ByteCount], "8");
    EXPECT_EQ(record[rec::RawTimeStamp], "1000000");
    EXPECT_EQ(record[rec::DataDecimal], "16-39-90-128-255-56-5-0");
    const int engine = record[rec::MessageIndex].toInt();
    EXPECT_GE(engine, 0);

    const QByteArray relayLine = "0x100(RX0)/00:00:01.000/10 27 5A 80 FF 38 05 00\n";
    QByteArray tcpText;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            tcpText += plainClient.readAll();
            return tcpText.contains(relayLine);
        },
        WAIT_MS))
        << tcpText.toStdString();
    EXPECT_EQ(tcpText, relayLine);
    EXPECT_TRUE(QTest::qWaitFor([&] { return mqttText.contains(relayLine); }, WAIT_MS))
        << mqttText.toStdString();

    // Both instances' cards show the decoded values, the subscriber's from the relay.
    const QStringList expectedRows{"EngineSpeed  :    2500", "CoolantTemp  :    50",
                                   "ThrottlePosition  :    51.2", "EngineTorque  :    -100",
                                   "EngineAliveCounter  :    5"};
    const auto showsValues = [&](const QStringList& rows) {
        return std::all_of(expectedRows.begin(), expectedRows.end(),
                           [&](const QString& row) { return rows.contains(row); });
    };
    EXPECT_TRUE(publisher.waitFor([&] { return showsValues(publisher.rows(engine)); }))
        << publisher.rows(engine).join(u'|').toStdString();
    EXPECT_TRUE(follower.waitFor([&] { return showsValues(follower.rows(engine)); }))
        << follower.rows(engine).join(u'|').toStdString() << "\n"
        << follower.diagnostics();
    EXPECT_EQ(follower.rows(engine), publisher.rows(engine));
    const QList<QStringList> followerRecords = follower.records();
    ASSERT_FALSE(followerRecords.isEmpty());
    EXPECT_EQ(followerRecords.first()[rec::TimeOfDay], "00:00:01.000");
    EXPECT_EQ(followerRecords.first()[rec::DataHex], "10-27-5A-80-FF-38-05-00");
    EXPECT_EQ(followerRecords.first()[rec::MessageIndex], QString::number(engine));
}
