/*
 * Sends notifications over D-Bus and routes the service's signals back to the caller's handlers.
 * show() checks for the service, subscribes to its signals, then sends Notify without blocking.
 * The reply carries the id under which the action handler is filed in _handlers, the state the two
 * slots share with show(). ActionInvoked looks the handler up by that id, and NotificationClosed
 * drops it.
 */
#include "platform/freedesktop_notifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QPointer>
#include <QVariantMap>

namespace velmar {

namespace {

const QString service() {
    return QString::fromLatin1(FreedesktopNotifier::SERVICE);
}

} // namespace

FreedesktopNotifier::FreedesktopNotifier(const QString& applicationName, QDBusConnection connection,
                                         QObject* parent)
    : QObject(parent), _applicationName(applicationName), _connection(std::move(connection)) {}

bool FreedesktopNotifier::ensureSignalsConnected() {
    if (_signalsConnected)
        return true;
    const QString path = QString::fromLatin1(PATH);
    const QString interface = QString::fromLatin1(INTERFACE);
    // The flag turns true only when both subscriptions succeed, so a failed attempt is repeated by
    // the next show(), which sends its notification either way.
    _signalsConnected =
        _connection.connect(service(), path, interface, QStringLiteral("ActionInvoked"), this,
                            SLOT(onActionInvoked(uint, QString))) &&
        _connection.connect(service(), path, interface, QStringLiteral("NotificationClosed"), this,
                            SLOT(onNotificationClosed(uint, uint)));
    return _signalsConnected;
}

// Without a service, onNotShown runs before show() returns and shown() is not emitted. A refused
// call runs it later, from the event loop, followed by shown(0).
void FreedesktopNotifier::show(const QString& title, const QString& body,
                               const QList<Action>& actions, ActionHandler onAction,
                               NotShownHandler onNotShown) {
    // Set up anew for every notification: the daemon may have come or gone since the last one.
    if (!_connection.isConnected() || !_connection.interface() ||
        !_connection.interface()->isServiceRegistered(service()).value()) {
        qWarning() << "no desktop notification service; not shown:" << title;
        if (onNotShown)
            onNotShown();
        return;
    }
    ensureSignalsConnected();

    // Title "A\nB" with body "C" gives summary "A" and text "B\nC"; a title of one line leaves the
    // body alone as the text.
    const qsizetype lineEnd = title.indexOf(QLatin1Char('\n'));
    const QString summary = lineEnd < 0 ? title : title.left(lineEnd);
    QString text = lineEnd < 0 ? QString() : title.mid(lineEnd + 1);
    if (!body.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + body;
    // Notify takes the actions as one flat list in which each key is followed by its label.
    QStringList actionList;
    for (const Action& action : actions)
        actionList << action.key << action.label;

    QDBusMessage call =
        QDBusMessage::createMethodCall(service(), QString::fromLatin1(PATH),
                                       QString::fromLatin1(INTERFACE), QStringLiteral("Notify"));
    // The argument types make up the call's D-Bus signature, hence the explicit uint and int. Id 0
    // replaces no earlier notification, and -1 leaves the display time to the service.
    call << _applicationName << uint(0) << QString() << summary << text << actionList
         << QVariantMap() << int(-1);
    // With this object as parent and context, the reply handler does not run once the notifier is
    // gone.
    auto* watcher = new QDBusPendingCallWatcher(_connection.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, onAction = std::move(onAction),
             onNotShown = std::move(onNotShown)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    qWarning() << "desktop notification refused:" << reply.error().message();
                    if (onNotShown)
                        onNotShown();
                    emit shown(0);
                    return;
                }
                // Filed before shown() is emitted, so that a slot connected to it already finds
                // the notification counted. An empty handler is filed too.
                _handlers.insert(reply.value(), onAction);
                emit shown(reply.value());
            });
}

void FreedesktopNotifier::onActionInvoked(uint id, const QString& actionKey) {
    const auto handler = _handlers.constFind(id);
    if (handler == _handlers.cend())
        return; // another program's notification
    // Run from a copy: the handler may change _handlers, for instance through a nested event loop
    // that delivers the close signal.
    const ActionHandler run = *handler;
    if (run)
        run(actionKey);
}

// The service also reports other programs' notifications; removing an id that is not filed changes
// nothing.
void FreedesktopNotifier::onNotificationClosed(uint id, uint /*reason*/) {
    _handlers.remove(id);
}

} // namespace velmar
