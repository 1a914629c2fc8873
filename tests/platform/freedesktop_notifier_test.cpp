// The freedesktop backend against a notification service of our own on a private session bus.
#include "platform/freedesktop_notifier.h"

#include "support/qt_print.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmar;

namespace {

// A dbus-daemon of our own for the life of the object.
class PrivateBus {
public:
    PrivateBus() {
        // --nofork keeps the daemon as this very child process, so that terminate() reaches it.
        // --print-address=1 writes the address to standard output, where the constructor reads it
        // as the first line.
        _process.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        // If the program is missing or prints nothing in time, the address stays empty, which the
        // test takes as the sign to skip.
        if (_process.waitForStarted(5000) && _process.waitForReadyRead(5000))
            _address = QString::fromUtf8(_process.readLine()).trimmed();
    }
    ~PrivateBus() {
        _process.terminate();
        // Waits for the end, as a QProcess should not be destroyed while its program still runs.
        _process.waitForFinished(5000);
    }
    QString address() const { return _address; }

private:
    QProcess _process;
    QString _address;
};

// The notification daemon's side: records Notify calls and answers with increasing ids.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString application;
        QString summary;
        QString body;
        QStringList actions;
    };
    QList<Call> calls;

public slots:
    // The parameter types form the D-Bus signature by which an incoming call finds this slot, so
    // the unnamed ones must stay although nothing reads them.
    Q_SCRIPTABLE uint Notify(const QString& application, uint, const QString&,
                             const QString& summary, const QString& body,
                             const QStringList& actions, const QVariantMap&, int) {
        // The call is added before the size is read, so the first id is 40 + 1 = 41 and the second
        // is 42.
        calls.append({application, summary, body, actions});
        return uint(40 + calls.size());
    }
};

// Sends a signal as the notification service would, with the notification's id as the first
// argument.
void emitSignal(QDBusConnection& connection, const QString& name, const QVariantList& arguments) {
    QDBusMessage message =
        QDBusMessage::createSignal(FreedesktopNotifier::PATH, FreedesktopNotifier::INTERFACE, name);
    message.setArguments(arguments);
    connection.send(message);
}

} // namespace

TEST(FreedesktopNotifier, ShowsAndRunsTheChosenAction) {
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon is not available";
    // The two names must differ: connectToBus() returns the existing connection for a name already
    // in use, and both sides would then share one.
    QDBusConnection daemon = QDBusConnection::connectToBus(bus.address(), "daemon");
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), "client");
    ASSERT_TRUE(daemon.isConnected() && client.isConnected());

    FreedesktopNotifier notifier(QStringLiteral("velmar"), client);
    QStringList chosen;
    int notShown = 0;
    // No service yet: nothing is shown, nothing breaks, and the caller hears so.
    notifier.show(
        "Title", "", {{"copy", "copy"}}, [&](const QString& key) { chosen << key; },
        [&] { ++notShown; });
    // No event loop has run since show(), so the callback for a notification that cannot be shown
    // must have been called before show() returned.
    EXPECT_EQ(notifier.openCount(), 0);
    EXPECT_EQ(notShown, 1);

    FakeNotificationService service;
    // The object is registered before the service name, so whoever finds the name also finds the
    // object behind it.
    ASSERT_TRUE(daemon.registerObject(FreedesktopNotifier::PATH, &service,
                                      QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(daemon.registerService(FreedesktopNotifier::SERVICE));

    // The spy exists before the call, so the signal cannot be missed.
    QSignalSpy shown(&notifier, &FreedesktopNotifier::shown);
    notifier.show(
        "Message with the ID 0x1A0 is received\nTimeStamp: 12:00:00.250", "", {{"copy", "copy"}},
        [&](const QString& key) { chosen << key; }, [&] { ++notShown; });
    // Waiting runs the event loop, which also lets the service in this same process receive the
    // call and answer it.
    ASSERT_TRUE(shown.wait(5000));
    EXPECT_EQ(notShown, 1);
    EXPECT_EQ(shown.at(0).at(0).toUInt(), 41u);
    ASSERT_EQ(service.calls.size(), 1);
    EXPECT_EQ(service.calls[0].application, "velmar");
    EXPECT_EQ(service.calls[0].summary, "Message with the ID 0x1A0 is received");
    // The title's first line became the summary and the rest moved to the body.
    EXPECT_EQ(service.calls[0].body, "TimeStamp: 12:00:00.250");
    // An action travels as two entries in the list, its key and then its label.
    EXPECT_EQ(service.calls[0].actions, (QStringList{"copy", "copy"}));

    // Another program's notification id, then ours.
    emitSignal(daemon, "ActionInvoked", {7u, QStringLiteral("copy")});
    // Signals arrive in order, so once this one has run, the one for id 7 has been handled too. A
    // single entry in chosen therefore shows that the foreign id was ignored.
    emitSignal(daemon, "ActionInvoked", {41u, QStringLiteral("copy")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chosen.isEmpty(); }, 5000));
    EXPECT_EQ(chosen, QStringList{"copy"});

    emitSignal(daemon, "NotificationClosed", {41u, 2u});
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.openCount() == 0; }, 5000));
    // Sent after the close was seen, so this id is no longer open and its action must not run.
    emitSignal(daemon, "ActionInvoked", {41u, QStringLiteral("copy")});
    // The bus delivers a connection's signals in order: once the action of a later notification
    // has run, the one sent before it would have run too.
    notifier.show("Later", "", {{"open", "open"}}, [&](const QString& key) { chosen << key; });
    ASSERT_TRUE(shown.wait(5000));
    // The service has had two calls, since the very first show() found no service, so the later
    // notification has the id 40 + 2 = 42.
    emitSignal(daemon, "ActionInvoked", {42u, QStringLiteral("open")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen.size() > 1; }, 5000));
    EXPECT_EQ(chosen, (QStringList{"copy", "open"})) << "a closed notification runs no action";
}

#include "freedesktop_notifier_test.moc"
