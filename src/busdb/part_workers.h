#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace velmar {

// Runs a job on each of a number of parts on a few workers, the earliest part first, and lets the
// caller take the parts in their order as each is done: what the caller does with the early parts
// goes on beside the work on the later ones. The job must not throw. The destructor stops the
// parts not yet begun and waits for the workers.
class PartWorkers {
public:
    PartWorkers(std::size_t partCount, int workerCount, std::function<void(std::size_t)> job);
    ~PartWorkers();
    PartWorkers(const PartWorkers&) = delete;
    PartWorkers& operator=(const PartWorkers&) = delete;

    // Waits until the job of the part has ended.
    void waitFor(std::size_t part) const;

private:
    void work();

    const std::size_t _partCount;
    const std::function<void(std::size_t)> _job;
    std::atomic<std::size_t> _nextPart{0};
    std::atomic<bool> _stopped{false};
    const std::unique_ptr<std::atomic<bool>[]> _done;
    std::vector<std::jthread> _workers;
};

} // namespace velmar
