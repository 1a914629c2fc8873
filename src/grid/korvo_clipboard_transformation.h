#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace velmar {

// Clipboard text to and from rows of cell texts, as tab-separated lines. A value that holds a
// tab, a line break or starts with a quote is written in quotes (inner quotes doubled) and read
// back whole, so a copied value never spreads over its neighbours when pasted; unquoted text from
// other programs reads as before.
class KorvoClipboardTransformation {
public:
    // Lines split at "\n" and "\r\n" (a lone "\r" stays in its value), values at tabs. An empty
    // line, also the one after a trailing line break, is one empty value.
    static QList<QStringList> stringToList(const QString& text);
    // Appends one value to clipboard text, quoted when it must be.
    static void appendValue(QString& text, const QString& value);
};

} // namespace velmar
