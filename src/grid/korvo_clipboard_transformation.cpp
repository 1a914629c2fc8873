#include "grid/korvo_clipboard_transformation.h"

namespace velmar {

namespace {

bool endsValue(const QString& text, qsizetype at) {
    return at == text.size() || text[at] == u'\t' || text[at] == u'\n' ||
           (text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n');
}

// A quoted value starting at the quote at `at`: its text and the position after its closing
// quote, or false when the quotes do not close right before a tab, a line break or the end (the
// value is then plain text).
bool readQuoted(const QString& text, qsizetype at, QString& value, qsizetype& next) {
    value.clear();
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        if (text[i] != u'"') {
            value.append(text[i]);
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == u'"') {
            value.append(u'"');
            ++i;
            continue;
        }
        next = i + 1;
        return endsValue(text, next);
    }
    return false;
}

} // namespace

QList<QStringList> KorvoClipboardTransformation::stringToList(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    qsizetype at = 0;
    while (true) {
        QString value;
        qsizetype next = at;
        if (at < text.size() && text[at] == u'"' && readQuoted(text, at, value, next)) {
            at = next;
        } else {
            next = at;
            while (!endsValue(text, next))
                ++next;
            value = text.mid(at, next - at);
            at = next;
        }
        row.append(value);
        if (at == text.size()) {
            rows.append(row);
            return rows;
        }
        if (text[at] == u'\t') {
            ++at;
            continue;
        }
        at += text[at] == u'\r' ? 2 : 1; // "\r\n" or "\n"
        rows.append(std::exchange(row, {}));
    }
}

void KorvoClipboardTransformation::appendValue(QString& text, const QString& value) {
    const bool needsQuotes = value.contains(u'\t') || value.contains(u'\n') ||
                             value.contains(u'\r') || value.startsWith(u'"');
    if (!needsQuotes) {
        text.append(value);
        return;
    }
    text.append(u'"');
    for (const QChar c : value) {
        if (c == u'"')
            text.append(u'"');
        text.append(c);
    }
    text.append(u'"');
}

} // namespace velmar
