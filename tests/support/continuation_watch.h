#pragma once

#include <QString>

namespace velmar::test {

// Counts the continuations (QFuture::then, onFailed, onCanceled) attached to a future while a
// watch exists, in any thread. In Qt 6.4 such a continuation can run twice when it is attached to
// a future that another thread is finishing: setContinuation() runs it at once on a future that
// has finished and then stores it back, and the finishing thread's runContinuation(), which comes
// after the future was marked finished, runs the stored one again, with the promise it moved out
// the first time: the second run crashes in QFutureInterfaceBase::reportStarted() on a pool
// thread. The program attaches no continuation to a future; a test holds that with this watch.
// One watch at a time.
class ContinuationWatch {
public:
    ContinuationWatch();
    ~ContinuationWatch();
    ContinuationWatch(const ContinuationWatch&) = delete;
    ContinuationWatch& operator=(const ContinuationWatch&) = delete;

    // How many were attached since the watch was made, and how many of them to a future that was
    // still running.
    int attached() const;
    int attachedWhileRunning() const;
    // Both counts, for a failure's message.
    QString describe() const;
};

} // namespace velmar::test
