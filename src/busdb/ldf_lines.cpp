#include "busdb/ldf_lines.h"

namespace velmar {

LdfLines prepareLdfLines(const QString& text) {
    LdfLines result;
    const QStringList all = text.split(u'\n');
    for (int i = 0; i < all.size(); ++i) {
        QString line = all[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u"/*") || trimmed.startsWith(u"//"))
            continue;
        result.lines.append(line);
        result.fileLineNumbers.append(i + 1);
    }
    return result;
}

LdfLines prepareLdfLines(const QByteArray& latin1Content) {
    return prepareLdfLines(QString::fromLatin1(latin1Content));
}

} // namespace velmar
