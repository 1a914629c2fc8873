#pragma once

#include "visualisation/signal_catalog.h"

namespace velmar::test {

// A catalog of `messages` messages named Msg<m>, each with `signalCount` 8-bit signals named
// S<m>_<k>; message 1 has no sending node.
inline SignalCatalog smallCatalog(int messages = 5, int signalCount = 12) {
    SignalCatalog catalog;
    for (int m = 0; m < messages; ++m) {
        SignalCatalog::Message message;
        message.header =
            QStringLiteral("TX CAN Message  Msg%1:  0x%2").arg(m).arg(0x100 + m, 0, 16);
        message.id = 0x100 + m;
        message.hasSender = m != 1;
        message.sender = m != 1 ? QStringLiteral("ECU%1").arg(m) : QString();
        for (int k = 0; k < signalCount; ++k) {
            message.signalLines.append(QStringLiteral("S%1_%2  :   8").arg(m).arg(k));
            message.bitWidths.append(k == 2 ? 16 : (k == 3 ? 64 : 8));
        }
        catalog.messages.append(message);
    }
    return catalog;
}

} // namespace velmar::test
