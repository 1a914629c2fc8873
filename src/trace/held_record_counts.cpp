#include "trace/held_record_counts.h"

#include <QLocale>
#include <QStringList>

namespace velmar::held_records {

namespace {

QString records(qint64 count) {
    return count == 1 ? QStringLiteral("1 record")
                      : QStringLiteral("%1 records").arg(countText(count));
}

} // namespace

QString countText(qint64 count) {
    return QLocale(QLocale::English).toString(count);
}

QString heldLine(const HeldRecordCounts& counts, const QString& fileName) {
    QStringList parts;
    if (counts.fileShown || counts.loaded > 0) {
        QString file = (fileName.isEmpty() ? QStringLiteral("loaded file") : fileName) +
                       QStringLiteral(": ") + records(counts.loaded) + QStringLiteral(" held");
        if (counts.fileShown && counts.leftOutAtLoad > 0)
            file += QStringLiteral(", %1 left out at loading").arg(countText(counts.leftOutAtLoad));
        if (counts.fileShown && counts.pushedOutByLive > 0)
            file += QStringLiteral(", %1 pushed out by live frames")
                        .arg(countText(counts.pushedOutByLive));
        parts << file;
    }
    if (counts.live > 0)
        parts << (counts.live == 1 ? QStringLiteral("1 live record held, not saved")
                                   : QStringLiteral("%1 live records held, not saved")
                                         .arg(countText(counts.live)));
    return parts.isEmpty() ? QStringLiteral("no records held") : parts.join(QStringLiteral("; "));
}

QString closeDetail(const HeldRecordCounts& counts) {
    if (counts.live == 0)
        return {};
    return counts.live == 1
               ? QStringLiteral("1 trace record is held and not saved: closing discards it.")
               : QStringLiteral("%1 trace records are held and not saved: closing discards them.")
                     .arg(countText(counts.live));
}

} // namespace velmar::held_records
