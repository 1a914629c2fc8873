/*
 * Turns relayed text back into frames. RelayLineBuffer joins byte chunks into whole lines, and
 * parseLine() splits one line at its slashes into identifier, flags, time and data, giving nullopt
 * when the identifier or time can't be read. The time in a line carries no date, so frameMicros()
 * places it on a day by comparing it with a given clock.
 */
#include "cards/relay_line_parser.h"

#include <QStringList>

namespace velmar {

namespace relay_line_parser {

namespace {

constexpr qint64 MICROS_PER_SECOND = 1'000'000;

std::optional<qint64> parseHex(QStringView text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 16);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

std::optional<int> parseDecimalField(QStringView text, int maximum) {
    if (text.isEmpty() || text.size() > 2)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (!c.isDigit())
            return std::nullopt;
        value = value * 10 + c.digitValue();
    }
    return value <= maximum ? std::optional<int>(value) : std::nullopt;
}

// An empty field yields the text NOANSWER instead of an empty array. An unreadable token becomes a
// zero byte so that the bytes after it keep their positions, and a larger value keeps its low
// byte: "1A2" gives A2.
QByteArray parseData(const QString& field) {
    const QStringList tokens = field.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (tokens.isEmpty())
        return QByteArrayLiteral("NOANSWER");
    QByteArray data;
    data.reserve(tokens.size());
    for (const QString& token : tokens) {
        bool ok = false;
        const qulonglong value = token.trimmed().toUpper().toULongLong(&ok, 16);
        data.append(char(ok ? value & 0xFF : 0));
    }
    return data;
}

} // namespace

// Picks the day that puts the stamp within about half a day of now, so frames near midnight land
// on the right date. With now at 00:00:05, a stamp of 23:59:58 would lie almost 24 hours ahead
// today and so goes to yesterday.
qint64 frameMicros(const QDateTime& now, qint64 microsOfDay) {
    constexpr qint64 halfDayMs = 12LL * 60 * 60 * 1000;
    QDate date = now.date();
    const qint64 stampMs = QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch() + microsOfDay / 1000;
    if (stampMs - now.toMSecsSinceEpoch() > halfDayMs)
        date = date.addDays(-1);
    else if (now.toMSecsSinceEpoch() - stampMs > halfDayMs)
        date = date.addDays(1);
    return QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch() * 1000 + microsOfDay;
}

std::optional<qint64> parseTimeOfDay(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 3)
        return std::nullopt;
    const qsizetype dot = parts[2].indexOf(QLatin1Char('.'));
    const QStringView seconds = dot < 0 ? QStringView(parts[2]) : QStringView(parts[2]).left(dot);
    const QStringView fraction = dot < 0 ? QStringView() : QStringView(parts[2]).mid(dot + 1);
    const auto h = parseDecimalField(parts[0], 23);
    const auto m = parseDecimalField(parts[1], 59);
    const auto s = parseDecimalField(seconds, 59);
    if (!h || !m || !s || fraction.size() > 6 || (dot >= 0 && fraction.isEmpty()))
        return std::nullopt;
    qint64 micros = 0;
    // Always six rounds, padding on the right with zeros, so ".5" becomes 500000 microseconds and
    // not 5.
    for (int i = 0; i < 6; ++i) {
        if (i < fraction.size() && !fraction[i].isDigit())
            return std::nullopt;
        micros = micros * 10 + (i < fraction.size() ? fraction[i].digitValue() : 0);
    }
    return (qint64(*h) * 3600 + *m * 60 + *s) * MICROS_PER_SECOND + micros;
}

std::optional<RelayLine> parseLine(const QString& rawLine) {
    QString line = rawLine;
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    const QStringList fields = line.split(QLatin1Char('/'));
    if (fields.size() < 3)
        return std::nullopt;

    const QString& head = fields[0];
    const qsizetype paren = head.indexOf(QLatin1Char('('));
    if (paren < 0)
        return std::nullopt;
    const qsizetype prefix = head.left(paren).indexOf(QLatin1String("0x"));
    if (prefix < 0)
        return std::nullopt;
    // The identifier ends at a second "0x" if one comes before the parenthesis: "0x1230x8(" gives
    // the digits 123.
    const qsizetype idStart = prefix + 2;
    qsizetype idEnd = head.indexOf(QLatin1String("0x"), idStart);
    if (idEnd < 0 || idEnd > paren)
        idEnd = paren;
    const auto identifier = parseHex(QStringView(head).mid(idStart, idEnd - idStart));
    if (!identifier)
        return std::nullopt;

    RelayLine relay;
    relay.identifier = *identifier;
    QString flags = head.mid(paren + 1);
    // Keeps only the first parenthesised group: "(a)(b)" leaves "a".
    const qsizetype further = flags.indexOf(QLatin1Char('('));
    if (further >= 0)
        flags.truncate(further);
    relay.flagText = flags.remove(QLatin1Char(')'));

    const qsizetype timeEnd = fields[1].indexOf(QLatin1Char('('));
    relay.timeText = timeEnd < 0 ? fields[1] : fields[1].left(timeEnd);
    const auto micros = parseTimeOfDay(relay.timeText);
    if (!micros)
        return std::nullopt;
    relay.microsOfDay = *micros;
    // Data is the last field, so fields between the time and it are ignored.
    relay.data = parseData(fields.last());
    return relay;
}

} // namespace relay_line_parser

// Returns lines without their '\n'; a '\r' stays for parseLine() to remove. The unfinished tail
// waits in _partial for the next chunk.
QStringList RelayLineBuffer::append(const QByteArray& chunk) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype end = chunk.indexOf('\n'); end >= 0; end = chunk.indexOf('\n', start)) {
        _partial.append(chunk.constData() + start, end - start);
        lines.append(QString::fromLatin1(_partial));
        _partial.clear();
        start = end + 1;
    }
    _partial.append(chunk.constData() + start, chunk.size() - start);
    // Bounds the memory a stream without newlines can take; the text held so far is dropped.
    if (_partial.size() > MAX_PARTIAL_LINE)
        _partial.clear();
    return lines;
}

} // namespace velmar
