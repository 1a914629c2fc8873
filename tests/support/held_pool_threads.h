#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <memory>
#include <utility>

namespace velmar::test {

// Holds every thread of `pool` until released: a job started on it meanwhile waits with what it
// was given, as a long one does. With the pool that Qt's raster engine also fills large areas on
// (the global one), no window may paint meanwhile: it would wait for the pool.
class HeldPoolThreads {
public:
    explicit HeldPoolThreads(QThreadPool& pool = *QThreadPool::globalInstance())
        : _threads(pool.maxThreadCount()) {
        for (int i = 0; i < _threads; ++i)
            pool.start([held = _held, release = _release] {
                held->release();
                release->acquire();
            });
        _held->acquire(_threads);
    }
    HeldPoolThreads(const HeldPoolThreads&) = delete;
    HeldPoolThreads& operator=(const HeldPoolThreads&) = delete;
    ~HeldPoolThreads() { release(); }
    void release() { _release->release(std::exchange(_threads, 0)); }

private:
    int _threads;
    std::shared_ptr<QSemaphore> _held = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> _release = std::make_shared<QSemaphore>();
};

} // namespace velmar::test
