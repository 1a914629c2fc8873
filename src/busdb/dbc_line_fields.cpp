#include "busdb/dbc_line_fields.h"

namespace velmar::dbc_line_fields {

namespace {

constexpr char16_t colonText[] = u":";

bool isSpace(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\v') || c == QLatin1Char('\f');
}

QStringView leftTrimmed(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    return text.mid(i);
}

// "<keyword>" followed by white space (or the line end) after optional indentation.
bool startsWithKeyword(QStringView line, QStringView keyword) {
    const QStringView text = leftTrimmed(line);
    return text.startsWith(keyword) &&
           (text.size() == keyword.size() || isSpace(text[keyword.size()]));
}

// Reads the text from `at` up to white space or `stop`.
QStringView wordAt(QStringView text, qsizetype& at, QChar stop = QChar()) {
    const qsizetype start = at;
    while (at < text.size() && !isSpace(text[at]) && (stop.isNull() || text[at] != stop))
        ++at;
    return text.mid(start, at - start);
}

// Reads from `at`, an opening mark, through the closing mark (or to the end of the text).
QStringView enclosedAt(QStringView text, qsizetype& at, QChar close) {
    const qsizetype start = at;
    const qsizetype end = text.indexOf(close, at + 1);
    at = end < 0 ? text.size() : end + 1;
    return text.mid(start, at - start);
}

void skipSpace(QStringView text, qsizetype& at) {
    while (at < text.size() && isSpace(text[at]))
        ++at;
}

} // namespace

bool isBlank(QStringView line) {
    return leftTrimmed(line).isEmpty();
}

bool isMessageLine(QStringView line) {
    return startsWithKeyword(line, u"BO_");
}

bool isSignalLine(QStringView line) {
    return startsWithKeyword(line, u"SG_");
}

Words words(QStringView text) {
    Words out;
    qsizetype at = 0;
    for (;;) {
        skipSpace(text, at);
        if (at >= text.size())
            return out;
        out.append(wordAt(text, at));
    }
}

MessageLine messageLine(QStringView line) {
    Words w = words(line);
    MessageLine out;
    if (w.size() >= 3) {
        QStringView& name = w[2];
        const qsizetype colon = name.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            out.hasColon = true;
            const QStringView glued = name.mid(colon + 1); // "NAME:8"
            name = name.left(colon);
            if (!glued.isEmpty())
                w.insert(3, glued);
        } else if (w.size() >= 4 && w[3].startsWith(QLatin1Char(':'))) {
            out.hasColon = true; // "NAME : 8" or "NAME :8"
            if (w[3].size() == 1)
                w.remove(3);
            else
                w[3] = w[3].mid(1);
        }
    }
    out.fieldCount = int(w.size());
    out.id = w.value(1);
    out.name = w.value(2);
    out.length = w.value(3);
    out.sender = w.value(4);
    return out;
}

Words signalFields(QStringView line) {
    const QStringView text = leftTrimmed(line);
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (!text.startsWith(u"SG_") || colon < 0)
        return words(text);
    Words out = words(text.left(colon)); // "SG_", the name and the multiplexer mark
    out.append(QStringView(colonText));
    const QStringView rest = text.mid(colon + 1);
    qsizetype at = 0;
    skipSpace(rest, at);
    if (at < rest.size())
        out.append(wordAt(rest, at, QLatin1Char('(')));
    skipSpace(rest, at);
    if (at < rest.size())
        out.append(rest[at] == QLatin1Char('(') ? enclosedAt(rest, at, QLatin1Char(')'))
                                                : wordAt(rest, at));
    skipSpace(rest, at);
    if (at < rest.size())
        out.append(rest[at] == QLatin1Char('[') ? enclosedAt(rest, at, QLatin1Char(']'))
                                                : wordAt(rest, at));
    skipSpace(rest, at);
    if (at < rest.size())
        out.append(rest[at] == QLatin1Char('"') ? enclosedAt(rest, at, QLatin1Char('"'))
                                                : wordAt(rest, at));
    const Words receivers = words(rest.mid(at));
    out.append(receivers.constData(), receivers.size());
    return out;
}

} // namespace velmar::dbc_line_fields
