#pragma once

#include "platform/desktop_notifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>

namespace velmar {

// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus). The service is looked up again for every
// notification, so a notification daemon started later is found; without one nothing is shown.
class FreedesktopNotifier : public QObject, public DesktopNotifier {
    Q_OBJECT

public:
    static constexpr auto SERVICE = "org.freedesktop.Notifications";
    static constexpr auto PATH = "/org/freedesktop/Notifications";
    static constexpr auto INTERFACE = "org.freedesktop.Notifications";

    explicit FreedesktopNotifier(const QString& applicationName,
                                 QDBusConnection connection = QDBusConnection::sessionBus(),
                                 QObject* parent = nullptr);

    // The first line of a title with several lines is the summary; the rest goes before the body.
    void show(const QString& title, const QString& body, const QList<Action>& actions,
              ActionHandler onAction, NotShownHandler onNotShown = {}) override;

    // Notifications shown and not yet closed or acted upon.
    qsizetype openCount() const { return _handlers.size(); }

signals:
    // The service answered a Notify call: the notification's id, or 0 when it refused.
    void shown(uint id);

private slots:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    bool ensureSignalsConnected();

    QString _applicationName;
    QDBusConnection _connection;
    bool _signalsConnected = false;
    QHash<uint, ActionHandler> _handlers;
};

} // namespace velmar
