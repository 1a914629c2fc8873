/*
 * Runs the MQTT client, and the task that starts it, against a real mosquitto process on the
 * loopback address. Where a test goes through the task, it writes a server tag into the settings,
 * lets mqttMainTask read it and connect, and then judges by the client's signals, its return
 * values and the broker's log. A socket with a full accept queue plays the network that never
 * answers, while a second thread frees the caller if it blocks on it. The TLS tests extend the
 * same fixture with a certificate and a password file made for the run.
 */
#include "boxlink/mqtt_client_appl.h"
#include "boxlink/mqtt_keys.h"
#include "boxlink/mqtt_server_tag.h"
#include "support/mosquitto_broker.h"
#include "support/temporary_app_data.h"
#include "support/temporary_settings.h"
#include "support/wait_until.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace velmar;

namespace {

// The variants handed to mqttMainTask: a client started with the first one subscribes once
// connected, one started with the second does not. The space at the end belongs to the text.
const QString SUBSCRIBER = QStringLiteral("Subscribe ");
const QString PUBLISHER = QString::fromLatin1(MQTT_VARIANT_PUBLISH);

// The fixture's members outlive the locals of a test body, so the holders and brokers a test
// declares are gone before the temporary settings are.
class MqttClientTest : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, so a machine without the broker reports
    // skipped tests and no failures. It returns from this function alone, which is why a derived
    // SetUp has to ask IsSkipped() before it goes on.
    void SetUp() override {
        if (!test::MosquittoBroker::isInstalled())
            GTEST_SKIP() << "mosquitto is not installed at " << test::MosquittoBroker::BINARY
                         << " (Debian package mosquitto)";
    }

    static void useBroker(quint16 port, const QString& topic) {
        PrefService::setString(QString::fromLatin1(MQTT_SERVER_TAG),
                               QStringLiteral("127.0.0.1/%1///%2").arg(port).arg(topic));
    }

    // Runs mqttMainTask and waits for its outcome.
    static bool runTask(MqttClientAppl& holder, const QString& variant) {
        // QSignalSpy::wait() returns true only for a signal that arrives while it runs. The
        // outcome therefore has to come from the event loop after mqttMainTask has returned; one
        // emitted inside the call would be recorded, but the wait would still run out.
        QSignalSpy finished(&holder, &MqttClientAppl::mqttMainTaskFinished);
        holder.mqttMainTask(variant);
        if (!finished.wait(20000))
            return false;
        // The signal's first argument tells whether the client connected. A task without any
        // outcome in 20 s is reported as false too.
        return finished.takeFirst().at(0).toBool();
    }

    // Call this straight after runTask, with no event loop run in between. The spy is made only
    // here, so a subscription signalled earlier would be missed and the wait would end in false
    // after 10 s.
    static bool waitForSubscription(MqttClientAppl& holder) {
        QSignalSpy subscribed(holder.myMqttClient(), &MqttClient::subscribed);
        return subscribed.wait(10000);
    }

    test::TemporaryAppData appData;
    test::TemporarySettings settings;
};

} // namespace

TEST(MqttPayload, CodeUnitsUpTo255AreOneByteOthersTwoLowFirst) {
    EXPECT_EQ(mqttPayload(QString::fromLatin1(MQTT_GREETING)), QByteArray("Hallo From Velmar"));
    // U+00FF is 255 and stays the single byte FF; U+20AC is larger and becomes AC 20, low byte
    // first; the exclamation mark is one byte again, which makes four. It also ends the escape
    // before it, as it is no hexadecimal digit.
    EXPECT_EQ(mqttPayload(QStringLiteral("\u00ff\u20ac!")), QByteArray("\xff\xac\x20!", 4));
    EXPECT_EQ(mqttPayload(QString()), QByteArray());
}

TEST(MqttClientIdentifier, TenLettersOrDigitsFreshEachTime) {
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9]{10}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString identifier = mqttClientIdentifier();
        EXPECT_TRUE(form.match(identifier).hasMatch()) << identifier.toStdString();
        seen.insert(identifier);
    }
    // A few chance repeats among 200 identifiers are tolerated, while a constant or a short cycle
    // of values would leave the set far smaller and fail.
    EXPECT_GT(seen.size(), 190);
}

TEST_F(MqttClientTest, PublisherReachesSubscriberOverMqtt31) {
    // Its debug log names every SUBSCRIBE and PUBLISH the broker takes.
    test::MosquittoBroker broker(
        {QStringLiteral("allow_anonymous true"), QStringLiteral("log_type all")});
    ASSERT_TRUE(broker.isRunning()) << broker.output().toStdString();
    // Both holders below read this one tag, so they meet on the same topic and differ only in the
    // variant they are started with.
    useBroker(broker.port(), QStringLiteral("Room7"));

    MqttClientAppl subscriber;
    ASSERT_TRUE(runTask(subscriber, SUBSCRIBER));
    // The broker passes a text that is not retained only to subscriptions it already holds.
    // Without this wait the greeting could arrive first and be lost, and the count of two below
    // would never be reached.
    ASSERT_TRUE(waitForSubscription(subscriber));
    // Attached before anything is published, so that neither text can slip past it.
    QSignalSpy received(subscriber.myMqttClient(), &MqttClient::messageReceived);

    MqttClientAppl publisher;
    ASSERT_TRUE(runTask(publisher, PUBLISHER));
    EXPECT_EQ(publisher.mqttTopic(), QStringLiteral("Room7"));
    // A broker sends a text to every subscriber of its topic, the sender included. Had the
    // publisher subscribed as well, its own two texts would turn up in this spy.
    QSignalSpy publisherReceived(publisher.myMqttClient(), &MqttClient::messageReceived);
    ASSERT_TRUE(publisher.myMqttClient()->publish(QString::fromLatin1(MQTT_GREETING)));
    ASSERT_TRUE(
        publisher.myMqttClient()->publish(QStringLiteral("0x1A(RX0)/12:00:00.000/01 02\n")));

    // Both texts are awaited before they are compared by position, which also checks that they
    // arrive in the order they were published.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, 10000));
    EXPECT_EQ(received.at(0).at(0).toByteArray(), QByteArray("Hallo From Velmar"));
    EXPECT_EQ(received.at(1).at(0).toByteArray(), QByteArray("0x1A(RX0)/12:00:00.000/01 02\n"));
    // A subscription is sent on connecting, before the first text on the same connection: once
    // the broker has logged that text, it would have logged the subscription.
    const QString publisherIdentifier = publisher.myMqttClient()->clientIdentifier();
    QString log;
    ASSERT_TRUE(test::waitUntil([&] {
        // The output is collected over the polls, so a log line is still found when it arrives in
        // two pieces.
        log += broker.output();
        return log.contains(QStringLiteral("Received PUBLISH from ") + publisherIdentifier);
    })) << log.toStdString();
    // This check gives the next one its worth: it proves that the log does record subscriptions,
    // so a missing line for the publisher means that it sent none.
    EXPECT_TRUE(log.contains(QStringLiteral("Received SUBSCRIBE from ") +
                             subscriber.myMqttClient()->clientIdentifier()))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Received SUBSCRIBE from ") + publisherIdentifier))
        << "the publisher variant never subscribes";
    EXPECT_TRUE(publisherReceived.isEmpty());

    // The broker saw MQTT 3.1 (p1), no clean session (c0) and a keep-alive of 120 s.
    for (const MqttClientAppl* holder : {&subscriber, &publisher})
        EXPECT_TRUE(log.contains(
            QStringLiteral("as %1 (p1, c0, k120)").arg(holder->myMqttClient()->clientIdentifier())))
            << log.toStdString();
}

TEST_F(MqttClientTest, NewTaskDisconnectsThePreviousClient) {
    test::MosquittoBroker broker;
    ASSERT_TRUE(broker.isRunning()) << broker.output().toStdString();
    useBroker(broker.port(), QStringLiteral("Room0"));

    MqttClientAppl holder;
    ASSERT_TRUE(runTask(holder, PUBLISHER));
    // The QPointer turns null when the client is destroyed, which makes the deletion visible. The
    // identifier is copied out now because the second task leaves no object to ask.
    QPointer<MqttClient> first = holder.myMqttClient();
    const QString firstIdentifier = first->clientIdentifier();
    ASSERT_TRUE(runTask(holder, PUBLISHER));
    EXPECT_TRUE(first.isNull());
    // A broker ends an existing connection when another client arrives under the same identifier.
    // Different identifiers rule that out as the cause of the disconnection looked for below.
    EXPECT_NE(holder.myMqttClient()->clientIdentifier(), firstIdentifier);
    // The broker writes this line for a client that takes its leave with a DISCONNECT packet; a
    // connection that merely breaks off is logged in other words.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return broker.output().contains(
                QStringLiteral("Client %1 disconnected.").arg(firstIdentifier));
        },
        5000));
}

TEST_F(MqttClientTest, UnusablePortOrAbsentBrokerGivesAnUnconnectedClient) {
    // Listening without a port number lets the system pick a free one. Once the probe is closed, a
    // connection to that port is refused at once instead of running into a time-out.
    QTcpServer probe; // a free port nobody listens on
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    for (const QString& tag :
         {QStringLiteral("127.0.0.1/abc///"), QStringLiteral("127.0.0.1/%1///").arg(closedPort)}) {
        // The first tag fails on its port, which is not a number; the second is well formed and
        // fails only when the connection is tried. Both have to end in the same state.
        PrefService::setString(QString::fromLatin1(MQTT_SERVER_TAG), tag);
        MqttClientAppl holder;
        EXPECT_FALSE(runTask(holder, SUBSCRIBER)) << tag.toStdString();
        EXPECT_FALSE(holder.isConnected());
        // The holder keeps its client after a failed attempt, as the reason for the failure is
        // read from it. Publishing on such a client returns false and does not store the text for
        // later.
        EXPECT_FALSE(holder.myMqttClient()->publish(QStringLiteral("x")));
        EXPECT_FALSE(holder.myMqttClient()->failureReason().isEmpty()) << tag.toStdString();
    }
}

// A loopback port whose accept queue is full: further connection attempts get no answer, as with
// a host behind a firewall that drops them, until the port is refused.
class SilentPort {
public:
    SilentPort() {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed structure leaves the port at 0, so bind() takes a free one, and getsockname()
        // then writes the chosen number back into the same structure.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(listener, 0);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        // Nothing ever calls accept() on this descriptor. On Linux a backlog of 0 still holds one
        // completed connection, so a single filler takes the only place and it is never freed.
        _listener = listener;
        _port = ntohs(address.sin_port);
        for (auto& filler : _fillers) {
            filler = std::make_unique<QTcpSocket>();
            filler->connectToHost(QHostAddress::LocalHost, _port);
        }
        // One of them fills the queue; waiting for the one left unanswered would only take time.
        if (!_fillers[0]->waitForConnected(500))
            _fillers[1]->waitForConnected(500);
    }
    // The listener is closed before the fillers are destroyed, since members go after the
    // destructor's body. Calling refuse() again after the watchdog has done so has no effect.
    ~SilentPort() { refuse(); }
    quint16 port() const { return _port; }
    // Closes the port: the next attempt to reach it is refused. Any thread may call it.
    void refuse() {
        // The exchange hands the descriptor to exactly one caller. If the watchdog's thread and
        // the destructor both closed it, the second close could hit an unrelated file that had
        // been given the same number meanwhile.
        if (const int listener = _listener.exchange(-1); listener >= 0)
            ::close(listener);
    }

private:
    // A value of -1 means that there is no listener to close, either not yet or no longer.
    std::atomic<int> _listener = -1;
    quint16 _port = 0;
    // Held as members because a filler that was destroyed would drop its connection while the port
    // still has to look busy.
    std::unique_ptr<QTcpSocket> _fillers[2];
};

// Refuses a silent port after a long while unless the test has its answer by then: a caller that
// waits for the network then goes on, and the test can tell.
class NetworkWatchdog {
public:
    // The future is taken from the promise here, on the constructing thread, and moved into the
    // thread's function. The port is held by reference, so the watchdog has to be stopped before
    // the port is destroyed; declaring it after the port ensures that.
    explicit NetworkWatchdog(SilentPort& port)
        : _thread([this, &port, answer = _answer.get_future()] {
              // stop() fulfils the promise and ends this wait at once, so a test that gets its
              // answer in time does not spend the 20 s.
              if (answer.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
                  _fired = true;
                  port.refuse();
              }
          }) {}
    // Destroying a std::thread that has not been joined terminates the program. Stopping here also
    // covers a test that leaves early through a failed ASSERT.
    ~NetworkWatchdog() { stop(); }
    // Whether the watchdog had to refuse the port for the test to go on.
    bool stop() {
        // After the first call the thread is no longer joinable, so the destructor's call skips
        // this block. Setting the promise a second time would throw.
        if (_thread.joinable()) {
            _answer.set_value();
            _thread.join();
        }
        // Read after the join, so the thread has finished and the value can no longer change.
        return _fired;
    }

private:
    // The order of these members matters: they are initialised as declared, and the thread uses
    // the promise's future and the flag as soon as it starts. It therefore comes last.
    std::promise<void> _answer;
    std::atomic<bool> _fired = false;
    std::thread _thread;
};

// An attempt the network leaves unanswered ends, by its time-out or with the client, without
// waiting for the network.
TEST_F(MqttClientTest, AnUnansweredConnectEndsWithoutWaitingForTheNetwork) {
    for (const bool byTimeOut : {true, false}) {
        SCOPED_TRACE(byTimeOut ? "ended by the time-out" : "ended with the client");
        SilentPort silent;
        // The client is built directly, without the task and the settings, so that its time-out
        // can be set before the attempt starts. User and password stay empty, which means no login
        // and no TLS.
        auto client = std::make_unique<MqttClient>(MqttBrokerSettings{
            QStringLiteral("127.0.0.1"), silent.port(), {}, {}, QStringLiteral("t")});
        // With an hour as the time-out, only the destruction of the client can end the second
        // round's attempt.
        client->setConnectTimeout(byTimeOut ? std::chrono::milliseconds(300)
                                            : std::chrono::milliseconds(std::chrono::hours(1)));
        QSignalSpy finished(client.get(), &MqttClient::connectFinished);
        client->connectToBroker();
        NetworkWatchdog watchdog(silent);
        if (byTimeOut) {
            // This limit is longer than the watchdog's 20 s on purpose. A caller stuck in the
            // network is freed by the watchdog first, and the check after the branches then names
            // the cause.
            ASSERT_TRUE(finished.wait(60000));
            EXPECT_FALSE(finished.at(0).at(0).toBool());
            EXPECT_EQ(client->failureReason(), QStringLiteral("no answer from the broker"));
        } else {
            // Destroys the client in the middle of its attempt. If the destructor waited for the
            // pending connection, this line would hang until the watchdog refused the port.
            client.reset();
        }
        EXPECT_FALSE(watchdog.stop()) << "the caller waited for the network";
    }
}

TEST_F(MqttClientTest, BrokerGoneLeavesTheClientDisconnected) {
    auto broker = std::make_unique<test::MosquittoBroker>();
    ASSERT_TRUE(broker->isRunning());
    useBroker(broker->port(), QStringLiteral("Room0"));
    MqttClientAppl holder;
    ASSERT_TRUE(runTask(holder, PUBLISHER));
    // Attached while the broker still runs; destroying the broker is what has to bring the signal
    // about, with no call on the client.
    QSignalSpy disconnected(holder.myMqttClient(), &MqttClient::disconnected);
    broker.reset();
    ASSERT_TRUE(disconnected.wait(10000));
    EXPECT_FALSE(holder.isConnected());
    EXPECT_FALSE(holder.myMqttClient()->publish(QStringLiteral("x")));
}

TEST_F(MqttClientTest, AHangingBrokerBoundsThePublishQueueAndTheDropIsTold) {
    test::MosquittoBroker broker;
    ASSERT_TRUE(broker.isRunning());
    useBroker(broker.port(), QStringLiteral("Room0"));
    MqttClientAppl holder;
    ASSERT_TRUE(runTask(holder, PUBLISHER));
    MqttClient* client = holder.myMqttClient();
    // 64 KiB are 65536 bytes: 65 texts make 65000, and a 66th would make 66000 and exceed the
    // limit.
    constexpr qint64 limit = 64 * 1024;
    client->setQueueLimit(limit);
    QSignalSpy dropped(client, &MqttClient::publishingDropped);

    // A paused broker keeps its connection open but answers nothing, unlike one that has gone, so
    // the client stays connected while its queue grows.
    broker.pause();
    const QString text(1000, u'x');
    int published = 0;
    // The 20 rounds of 50 make 1000 attempts, of which 935 have to be turned away. The event loop
    // runs between rounds, giving the client the chance to send and the drop signal the chance to
    // repeat.
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 50; ++i)
            published += client->publish(text) ? 1 : 0;
        QCoreApplication::processEvents();
    }
    // 65 texts of 1000 bytes fit in 64 KiB; nothing is acknowledged while the broker hangs.
    EXPECT_EQ(published, 65);
    // A text handed to the system's socket buffer has to stay in this count until the broker
    // acknowledges it, or more than 65 would have been accepted.
    EXPECT_LE(client->queuedBytes(), limit);
    EXPECT_EQ(dropped.size(), 1) << "told once, not for every text";

    broker.resume();
    // The refusal is not final: once the broker answers again the queue drains to zero, and there
    // is room for new texts.
    EXPECT_TRUE(QTest::qWaitFor([&] { return client->queuedBytes() == 0; }, 10000));
    EXPECT_TRUE(client->publish(text));
}

// TLS with login: a broker with a self-signed certificate (trusted through the system store's
// SSL_CERT_FILE override) and a password file.
class MqttTlsTest : public MqttClientTest {
protected:
    void SetUp() override {
        MqttClientTest::SetUp();
        // The skip in the base class returned only from its own SetUp. Without this check the
        // commands below would run, and could fail, on a machine that lacks the broker.
        if (IsSkipped())
            return;
        // The client compares the certificate with the address it connects to, and for an IP
        // address that calls for the subjectAltName entry. The key is left without a passphrase,
        // which nobody could type in for the broker.
        ASSERT_EQ(QProcess::execute(
                      QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"),
                       // An elliptic-curve key: made at once, unlike RSA.
                       QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                       QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                       file(QStringLiteral("key.pem")), QStringLiteral("-out"),
                       file(QStringLiteral("cert.pem"))}),
                  0);
        ASSERT_EQ(
            QProcess::execute(QStringLiteral("mosquitto_passwd"),
                              {QStringLiteral("-b"), QStringLiteral("-c"),
                               file(QStringLiteral("passwd")), QStringLiteral("velmar"), password}),
            0);
        // OpenSSL looks at this variable when the default certificate store is loaded, so it is
        // set before a test creates its first client.
        _previousCertFile = qgetenv("SSL_CERT_FILE");
        qputenv("SSL_CERT_FILE", file(QStringLiteral("cert.pem")).toLocal8Bit());
    }
    // The environment belongs to the whole process, and later tests would otherwise point to a
    // certificate deleted with this fixture's directory. qgetenv() returns an empty array for an
    // unset variable, hence the removal in that case.
    void TearDown() override {
        if (_previousCertFile.isEmpty())
            qunsetenv("SSL_CERT_FILE");
        else
            qputenv("SSL_CERT_FILE", _previousCertFile);
    }

    // Only joins the directory and the name; the file need not exist, which one test uses for a
    // certificate that is absent.
    QString file(const QString& name) const { return _certificates.filePath(name); }

    // With anonymous access off, a client gets in only with a login from the password file. The
    // three files are made in SetUp, so a broker can start with these lines only after it.
    QStringList brokerConfig() const {
        return {QStringLiteral("certfile ") + file(QStringLiteral("cert.pem")),
                QStringLiteral("keyfile ") + file(QStringLiteral("key.pem")),
                QStringLiteral("password_file ") + file(QStringLiteral("passwd")),
                QStringLiteral("allow_anonymous false")};
    }

    const QString password = QStringLiteral("t0p-s3cret");

private:
    QTemporaryDir _certificates;
    QByteArray _previousCertFile;
};

TEST_F(MqttTlsTest, LoginTravelsOverTlsAndThePasswordStaysProtected) {
    test::MosquittoBroker broker(brokerConfig());
    ASSERT_TRUE(broker.isRunning()) << broker.output().toStdString();
    ASSERT_TRUE(
        MqttServerTag::write({QStringLiteral("127.0.0.1"), broker.port(), QStringLiteral("velmar"),
                              password, QStringLiteral("secure")}));

    MqttClientAppl subscriber;
    // As the broker turns anonymous clients away, a successful connection shows that user and
    // password came back intact from the stored tag.
    ASSERT_TRUE(runTask(subscriber, SUBSCRIBER)) << broker.output().toStdString();
    ASSERT_TRUE(waitForSubscription(subscriber));
    QSignalSpy received(subscriber.myMqttClient(), &MqttClient::messageReceived);
    MqttClientAppl publisher;
    ASSERT_TRUE(runTask(publisher, PUBLISHER));
    ASSERT_TRUE(publisher.myMqttClient()->publish(QString::fromLatin1(MQTT_GREETING)));
    ASSERT_TRUE(received.wait(10000));
    EXPECT_EQ(received.at(0).at(0).toByteArray(), QByteArray("Hallo From Velmar"));

    // Settings may still be held in memory; flushing first makes sure that the file searched below
    // contains the tag just written.
    ASSERT_TRUE(PrefService::flush());
    QFile stored(settings.filePath());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_FALSE(stored.readAll().contains(password.toUtf8()));
}

TEST_F(MqttTlsTest, WrongPasswordOrPlainConnectionIsRefused) {
    test::MosquittoBroker broker(brokerConfig());
    ASSERT_TRUE(broker.isRunning()) << broker.output().toStdString();
    // The first entry gets through the TLS handshake and fails at the login, the second fails
    // before any login is possible.
    const QList<MqttBrokerSettings> refused = {
        {QStringLiteral("127.0.0.1"), broker.port(), QStringLiteral("velmar"),
         QStringLiteral("wrong"), QStringLiteral("secure")},
        // User without password: no login and no TLS, which a TLS listener refuses.
        {QStringLiteral("127.0.0.1"), broker.port(), QStringLiteral("velmar"), QString(),
         QStringLiteral("secure")},
    };
    for (const MqttBrokerSettings& settings : refused) {
        ASSERT_TRUE(MqttServerTag::write(settings));
        MqttClientAppl holder;
        EXPECT_FALSE(runTask(holder, SUBSCRIBER));
        EXPECT_FALSE(holder.isConnected());
        // The reason the user is shown: the broker's refusal or the failed handshake.
        EXPECT_FALSE(holder.myMqttClient()->failureReason().isEmpty());
    }
}

// libmosquitto ends a failed TLS handshake without a callback: the attempt must still end at once
// (long before the time-out) and tell why.
TEST_F(MqttTlsTest, AFailedHandshakeEndsTheAttemptAtOnceWithItsReason) {
    // Two brokers give two ways to fail: one does not speak TLS at all, the other does, with a
    // certificate the client is told not to trust.
    test::MosquittoBroker plainBroker;
    ASSERT_TRUE(plainBroker.isRunning()) << plainBroker.output().toStdString();
    test::MosquittoBroker tlsBroker(brokerConfig());
    ASSERT_TRUE(tlsBroker.isRunning()) << tlsBroker.output().toStdString();
    struct Case {
        const char* name;
        quint16 port;
        bool trustsTheCertificate;
        // Only a part of the reason is compared, since the rest of the text comes from the TLS
        // library.
        const char* reasonHolds;
    };
    const Case cases[] = {
        // The plain broker drops the handshake it cannot read.
        {"plain broker", plainBroker.port(), true, "SSL"},
        {"untrusted certificate", tlsBroker.port(), false, "certificate verify failed"},
    };
    for (const Case& c : cases) {
        // Set before the client is built, for each case anew; TearDown puts the earlier value
        // back. Naming a missing file leaves the self-signed certificate without anything to vouch
        // for it.
        qputenv("SSL_CERT_FILE", c.trustsTheCertificate
                                     ? file(QStringLiteral("cert.pem")).toLocal8Bit()
                                     : file(QStringLiteral("absent.pem")).toLocal8Bit());
        // User and password are both given because the two together are what makes the client use
        // TLS.
        MqttClient client({QStringLiteral("127.0.0.1"), c.port, QStringLiteral("velmar"), password,
                           QStringLiteral("secure")});
        // An hour takes the time-out out of play, so an end within the 20 s below can only come
        // from the failed handshake being noticed.
        client.setConnectTimeout(std::chrono::hours(1));
        QSignalSpy finished(&client, &MqttClient::connectFinished);
        client.connectToBroker();
        ASSERT_TRUE(finished.wait(20000)) << c.name;
        EXPECT_FALSE(finished.at(0).at(0).toBool()) << c.name;
        EXPECT_FALSE(client.isConnected()) << c.name;
        EXPECT_TRUE(client.failureReason().contains(QLatin1String(c.reasonHolds)))
            << c.name << ": " << client.failureReason().toStdString();
    }
}
