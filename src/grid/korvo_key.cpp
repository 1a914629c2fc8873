/*
 * Draws identities from one process-wide atomic counter that starts at 1.
 */
#include "grid/korvo_key.h"

#include <atomic>

namespace velmar {

qint64 newKorvoKey() {
    static std::atomic<qint64> next{1};
    // Relaxed order is enough, because only the increment itself has to be atomic.
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace velmar
