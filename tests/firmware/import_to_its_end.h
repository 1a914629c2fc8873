#pragma once

#include "firmware/settings_transfer.h"
#include "support/wait_until.h"

#include <optional>

namespace velmar::test {

// A settings import run to its end: whether it ended as it should; nullopt when it did not end
// within the generous bound.
inline std::optional<bool> importToItsEnd(SettingsTransfer& transfer, const QString& path,
                                          SettingsTransfer::Origin origin) {
    std::optional<bool> ended;
    transfer.importFile(path, origin, [&ended](bool whole) { ended = whole; });
    if (!waitUntil([&ended] { return ended.has_value(); }))
        return std::nullopt;
    return ended;
}

} // namespace velmar::test
