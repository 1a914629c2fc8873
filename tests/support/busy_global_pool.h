#pragma once

#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace velmar::test {

// Takes every thread of the global pool with short jobs, each queued again as it ends, as a busy
// program's workers take them: a job queued meanwhile (a bus model's pre-load, a settings file's
// read) waits its turn among them and runs on whichever thread comes free. The jobs sleep rather
// than spin, so the pool is busy without taking the processor from the window's thread.
class BusyGlobalPool {
public:
    BusyGlobalPool() {
        for (int i = 0; i < QThreadPool::globalInstance()->maxThreadCount(); ++i)
            queueJob(_state);
    }
    BusyGlobalPool(const BusyGlobalPool&) = delete;
    BusyGlobalPool& operator=(const BusyGlobalPool&) = delete;
    ~BusyGlobalPool() {
        _state->stopping = true;
        // Each job ends within its 2 ms and queues no other.
        while (_state->running.load() > 0)
            QThread::msleep(1);
    }

private:
    struct State {
        std::atomic<bool> stopping{false};
        std::atomic<int> running{0};
    };
    static void queueJob(const std::shared_ptr<State>& state) {
        ++state->running;
        QThreadPool::globalInstance()->start([state] {
            QThread::msleep(2);
            if (!state->stopping)
                queueJob(state);
            --state->running;
        });
    }
    std::shared_ptr<State> _state = std::make_shared<State>();
};

} // namespace velmar::test
