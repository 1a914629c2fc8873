/*
 * Keeps a shared ledger of the memory blocks that running jobs hold, so that the store can tell
 * what they keep beyond its own. lend() enters a job's blocks under a fresh id, and destroying the
 * loan removes them; both then tell the watchers. One mutex guards the whole ledger, and the
 * watchers run under it.
 */
#include "trace/lent_blocks.h"

#include <QHash>

#include <algorithm>
#include <mutex>
#include <utility>

namespace velmar {

struct LentBlocks::Loan::Ledger {
    std::mutex mutex;
    quint64 nextId = 0;
    QHash<quint64, std::vector<Block>> loans;
    std::vector<std::pair<const void*, std::function<void()>>> watchers;

    // With the mutex held.
    void tell() const {
        for (const auto& watcher : watchers)
            watcher.second();
    }
};

LentBlocks::Loan::~Loan() {
    // The lock is released before the member _ledger is, so the mutex outlives its unlocking even
    // when this loan is the ledger's last holder.
    const std::lock_guard lock(_ledger->mutex);
    _ledger->loans.remove(_id);
    _ledger->tell();
}

LentBlocks::LentBlocks() : _ledger(std::make_shared<Loan::Ledger>()) {}

std::unique_ptr<LentBlocks::Loan> LentBlocks::lend(std::vector<Block> blocks) const {
    const std::lock_guard lock(_ledger->mutex);
    const quint64 id = _ledger->nextId++;
    _ledger->loans.insert(id, std::move(blocks));
    _ledger->tell();
    return std::unique_ptr<Loan>(new Loan(_ledger, id));
}

qsizetype LentBlocks::loanCount() const {
    const std::lock_guard lock(_ledger->mutex);
    return _ledger->loans.size();
}

LentBlocks::Kept LentBlocks::kept(std::vector<Block> held) const {
    Kept kept;
    std::vector<Block> lent;
    {
        // Only the copying needs the lock; sorting and comparing work on local lists and hold up
        // no job.
        const std::lock_guard lock(_ledger->mutex);
        kept.loans = _ledger->loans.size();
        for (const std::vector<Block>& blocks : std::as_const(_ledger->loans))
            lent.insert(lent.end(), blocks.begin(), blocks.end());
    }
    const auto before = [](const Block& a, const Block& b) {
        // Compares owners, not addresses, so the order also holds for blocks already freed.
        return a.owner.owner_before(b.owner);
    };
    std::ranges::sort(held, before);
    // Jobs given the same chunks keep their blocks once.
    std::ranges::sort(lent, before);
    const auto same = [&before](const Block& a, const Block& b) {
        return !before(a, b) && !before(b, a);
    };
    lent.erase(std::unique(lent.begin(), lent.end(), same), lent.end());
    // With loans of A (100 bytes) and B (50), and of B and C (30), and only A held, B counts once
    // and the sum is 80.
    for (const Block& block : lent)
        if (!std::ranges::binary_search(held, block, before))
            kept.bytesBeyondHeld += block.bytes;
    return kept;
}

void LentBlocks::watch(const void* watcher, std::function<void()> onChange) const {
    const std::lock_guard lock(_ledger->mutex);
    _ledger->watchers.emplace_back(watcher, std::move(onChange));
}

void LentBlocks::stopWatching(const void* watcher) const {
    const std::lock_guard lock(_ledger->mutex);
    // Removes each entry made under this pointer, should it have been registered more than once.
    std::erase_if(_ledger->watchers, [watcher](const auto& w) { return w.first == watcher; });
}

} // namespace velmar
