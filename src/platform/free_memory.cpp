#include "platform/free_memory.h"

#include <QFile>

namespace velmar {

std::optional<qint64> memAvailableFromMeminfo(QByteArrayView meminfo) {
    static constexpr QByteArrayView KEY = "MemAvailable:";
    for (QByteArrayView rest = meminfo; !rest.isEmpty();) {
        const qsizetype end = rest.indexOf('\n');
        const QByteArrayView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (!line.startsWith(KEY))
            continue;
        // "MemAvailable:   12345678 kB"
        QByteArrayView value = line.sliced(KEY.size()).trimmed();
        const bool inKilobytes = value.endsWith("kB");
        if (inKilobytes)
            value = value.chopped(2).trimmed();
        bool ok = false;
        const qint64 amount = value.toLongLong(&ok);
        if (!ok || amount < 0)
            return std::nullopt;
        return inKilobytes ? amount * 1024 : amount;
    }
    return std::nullopt;
}

std::optional<qint64> freePhysicalMemory() {
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return std::nullopt;
    // /proc files report a size of 0, so read until the end rather than by size.
    return memAvailableFromMeminfo(meminfo.readAll());
}

} // namespace velmar
