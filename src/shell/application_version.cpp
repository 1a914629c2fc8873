#include "shell/application_version.h"

#include <QRegularExpression>

namespace velmar::application_version {

std::optional<std::array<qint64, 3>> parse(const QString& version) {
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("([0-9]{1,9})\\.([0-9]{1,9})\\.([0-9]{1,9})")));
    const QRegularExpressionMatch match = form.match(version);
    if (!match.hasMatch())
        return std::nullopt;
    return std::array<qint64, 3>{match.captured(1).toLongLong(), match.captured(2).toLongLong(),
                                 match.captured(3).toLongLong()};
}

bool isNewer(const QString& offered, const QString& running) {
    const auto a = parse(offered);
    const auto b = parse(running);
    return a && b && *a > *b;
}

} // namespace velmar::application_version
