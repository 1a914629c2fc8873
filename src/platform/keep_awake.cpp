/*
 * Holds a screen-saver inhibition from construction to destruction, with the cookie from Inhibit
 * as the only link between the two calls.
 */
#include "platform/keep_awake.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace velmar {

namespace {

// A QObject cannot be copied; returning by value works because C++17 builds the result in place.
QDBusInterface screenSaver() {
    return QDBusInterface(QStringLiteral("org.freedesktop.ScreenSaver"),
                          QStringLiteral("/org/freedesktop/ScreenSaver"),
                          QStringLiteral("org.freedesktop.ScreenSaver"),
                          QDBusConnection::sessionBus());
}

} // namespace

KeepAwake::KeepAwake() {
    if (!QDBusConnection::sessionBus().isConnected())
        return;
    auto service = screenSaver();
    if (!service.isValid())
        return;
    const QDBusReply<quint32> reply =
        service.call(QStringLiteral("Inhibit"), QCoreApplication::applicationName(),
                     QStringLiteral("Recording bus traffic"));
    // After an error reply the cookie stays 0, so isActive() is false and the destructor sends
    // nothing.
    if (reply.isValid())
        _cookie = reply.value();
}

KeepAwake::~KeepAwake() {
    if (_cookie != 0)
        screenSaver().call(QStringLiteral("UnInhibit"), _cookie);
}

} // namespace velmar
