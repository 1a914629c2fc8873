#pragma once

#include "firmware/settings_transfer.h"
#include "support/wait_until.h"

#include <optional>

namespace velmar::test {

// A settings import run to its end, its summary read as it comes: whether it ended as it should;
// nullopt when it did not end within the generous bound.
inline std::optional<bool> importToItsEnd(SettingsTransfer& transfer, const QString& path,
                                          SettingsTransfer::Origin origin) {
    const QMetaObject::Connection reading =
        QObject::connect(&transfer, &SettingsTransfer::imported,
                         [&transfer](const QString&, const QList<quint64>& told) {
                             transfer.imports()->told(told);
                         });
    std::optional<bool> ended;
    transfer.importFile(path, origin, [&ended](bool whole) { ended = whole; });
    const bool inTime = waitUntil([&ended] { return ended.has_value(); });
    QObject::disconnect(reading);
    return inTime ? ended : std::nullopt;
}

} // namespace velmar::test
