#include "platform/free_memory.h"

#include <QFile>

namespace velmar {

double freePhysicalMemoryBytes() {
    // "MemAvailable:" counts the page cache the kernel gives up on demand, unlike MemFree.
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return 0;
    while (!meminfo.atEnd()) {
        const QByteArray line = meminfo.readLine();
        if (!line.startsWith("MemAvailable:"))
            continue;
        const QList<QByteArray> parts = line.simplified().split(' ');
        bool ok = false;
        const double kibibytes = parts.value(1).toDouble(&ok);
        return ok ? kibibytes * 1024.0 : 0;
    }
    return 0;
}

} // namespace velmar
