/*
 * Workers draw part numbers from one shared counter, so parts are begun in ascending order, and
 * set a flag per part that waitFor blocks on.
 */
#include "busdb/part_workers.h"

namespace velmar {

PartWorkers::PartWorkers(std::size_t partCount, int workerCount,
                         std::function<void(std::size_t)> job)
    : _partCount(partCount), _job(std::move(job)),
      _done(std::make_unique<std::atomic<bool>[]>(partCount)) {
    for (int i = 0; i < workerCount; ++i)
        _workers.emplace_back([this] { work(); });
}

PartWorkers::~PartWorkers() {
    _stopped = true;
    _workers.clear();
}

void PartWorkers::waitFor(std::size_t part) const {
    _done[part].wait(false);
}

void PartWorkers::work() {
    for (std::size_t part = _nextPart++; part < _partCount; part = _nextPart++) {
        // A part skipped after the stop is still marked done, releasing its waiters.
        if (!_stopped)
            _job(part);
        _done[part] = true;
        _done[part].notify_all();
    }
}

} // namespace velmar
