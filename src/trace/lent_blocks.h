#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

namespace velmar {

// The blocks of the trace's store that chunks lent to running jobs keep (a save, a search: see
// ChunkLease). A job keeps them until it ends, also once the store has dropped their chunks or
// moved them into other blocks, so that it reads what it was given; the store's limit does not
// count them. From this ledger the store tells what the jobs keep beyond what it holds.
//
// A handle: copies share one ledger, which lives as long as a copy or a loan does. Thread-safe: a
// job gives its loan back on a thread of its own.
class LentBlocks {
public:
    // A block, told apart by its owner (the pointer keeps nothing), and the bytes it takes.
    struct Block {
        std::weak_ptr<const char> owner;
        qint64 bytes = 0;
    };

    // What the jobs running keep.
    struct Kept {
        qsizetype loans = 0;
        // Of the blocks lent, those the store no longer holds, each counted once.
        qint64 bytesBeyondHeld = 0;
        bool operator==(const Kept&) const = default;
    };

    // One job's loan, given back when it is destroyed.
    class Loan {
    public:
        ~Loan();
        Loan(const Loan&) = delete;
        Loan& operator=(const Loan&) = delete;

    private:
        friend class LentBlocks;
        struct Ledger;
        Loan(std::shared_ptr<Ledger> ledger, quint64 id) : _ledger(std::move(ledger)), _id(id) {}

        std::shared_ptr<Ledger> _ledger;
        quint64 _id;
    };

    LentBlocks();

    // Notes `blocks` as lent until the loan returned is destroyed.
    std::unique_ptr<Loan> lend(std::vector<Block> blocks) const;

    qsizetype loanCount() const;
    // What the loans keep, `held` being the blocks the store holds.
    Kept kept(std::vector<Block> held) const;

    // `onChange` runs whenever a loan is made or given back, on the thread that makes or gives it
    // back, until stopWatching(watcher), which waits for a run under way: the watcher is not gone
    // while it runs. It must not call this ledger.
    void watch(const void* watcher, std::function<void()> onChange) const;
    void stopWatching(const void* watcher) const;

private:
    std::shared_ptr<Loan::Ledger> _ledger;
};

} // namespace velmar
