/*
 * Turns window messages into newline-ended JSON lines and back. The reader appends what the socket
 * holds to the caller's buffer, cuts off each whole line, decodes it and hands it to the handler,
 * while an unfinished line stays in the buffer for the next call. The same buffer must therefore
 * be passed for the life of one connection.
 */
#include "diagnostics/window_message.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QRandomGenerator>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace velmar {

QByteArray WindowMessage::encode() const {
    const QJsonObject object{{QStringLiteral("method"), method},
                             {QStringLiteral("argument"), argument}};
    // JSON escapes line breaks inside strings, so the only raw newline is the one that ends the
    // message.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<WindowMessage> WindowMessage::decode(const QByteArray& line) {
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isObject() || !document.object().value(QLatin1String("method")).isString())
        return std::nullopt;
    return WindowMessage{document.object().value(QLatin1String("method")).toString(),
                         document.object().value(QLatin1String("argument"))};
}

bool readWindowMessages(QLocalSocket& socket, QByteArray& pending,
                        const std::function<void(const WindowMessage&)>& handle) {
    pending += socket.readAll();
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
        const auto message = WindowMessage::decode(pending.left(end));
        pending.remove(0, end + 1);
        if (!message)
            return false;
        handle(*message);
    }
    return pending.size() <= WindowMessage::maxLineLength;
}

QString newWindowServerName() {
#ifdef Q_OS_UNIX
    const QString user = QString::number(::getuid());
#else
    const QString user = qEnvironmentVariable("USERNAME");
#endif
    const quint64 random = QRandomGenerator::system()->generate64();
    // The random part is padded to 16 hex digits: 255 becomes 00000000000000ff.
    return QStringLiteral("velmar-windows-%1-%2").arg(user).arg(random, 16, 16, QLatin1Char('0'));
}

} // namespace velmar
