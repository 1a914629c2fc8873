/*
 * Repeats the write from where the last one stopped until nothing is left; empty data succeeds
 * without a write.
 */
#include "platform/whole_write.h"

#include <QFileDevice>

namespace velmar {

bool writeWhole(QFileDevice& file, QByteArrayView data) {
    Q_ASSERT(file.openMode().testFlag(QIODevice::Unbuffered));
    while (!data.isEmpty()) {
        const qint64 written = file.write(data.data(), data.size());
        // A count of 0 ends the loop too, which would otherwise never finish.
        if (written <= 0)
            return false;
        data = data.sliced(written);
    }
    return true;
}

} // namespace velmar
