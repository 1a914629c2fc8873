#include "shell/application_version.h"

#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace velmar::application_version {

namespace {

constexpr std::string_view MARK_PREFIX = "velmar-program-version:";

constexpr auto versionMark() {
    constexpr std::string_view version = APPLICATION_VERSION;
    std::array<char, MARK_PREFIX.size() + version.size() + 1> mark{};
    std::ranges::copy(MARK_PREFIX, mark.begin());
    std::ranges::copy(version, mark.begin() + MARK_PREFIX.size());
    return mark;
}

// This program's own mark, read by the update check of the versions before it. Kept by the
// compiler and the linker although nothing here reads it.
[[gnu::used, gnu::retain]] constexpr auto VERSION_MARK = versionMark();

} // namespace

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

std::optional<QString> markedVersion(QByteArrayView program) {
    std::optional<QString> version;
    const QByteArrayView prefix(MARK_PREFIX.data(), qsizetype(MARK_PREFIX.size()));
    for (qsizetype at = program.indexOf(prefix); at >= 0; at = program.indexOf(prefix, at + 1)) {
        const qsizetype start = at + prefix.size();
        qsizetype end = start;
        while (end < program.size() && (std::isdigit(uchar(program[end])) || program[end] == '.'))
            ++end;
        const QString text = QString::fromLatin1(program.sliced(start, end - start));
        // The reader's own prefix stands in the program without a version after it.
        if (!parse(text))
            continue;
        if (version && *version != text)
            return std::nullopt;
        version = text;
    }
    return version;
}

} // namespace velmar::application_version
