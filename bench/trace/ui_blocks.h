#pragma once

#include "trace_bench_records.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace velmar::bench {

// The longest time the user-interface thread kept the window from answering, by the clock and
// in the thread's own CPU time (the clock of a busy machine).
struct UiBlocks {
    double longestMs = 0;
    double longestCpuMs = 0;

    void note(double ms, double cpuMs) {
        longestMs = std::max(longestMs, ms);
        longestCpuMs = std::max(longestCpuMs, cpuMs);
    }

    // Turns the event loop until `done` says so, asking it every millisecond, and notes the time
    // between two of those asks. Gives up after `limitMs` of the clock: false then.
    bool runUntil(const QElapsedTimer& clock, const std::function<bool()>& done,
                  qint64 limitMs = WAIT_LIMIT_MS) {
        if (done())
            return true;
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(1);
        qint64 lastTick = clock.nsecsElapsed();
        qint64 lastTickCpu = threadCpuNanos();
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            const qint64 nowCpu = threadCpuNanos();
            note(double(now - lastTick) / 1e6, double(nowCpu - lastTickCpu) / 1e6);
            lastTick = now;
            lastTickCpu = nowCpu;
            if (done() || clock.elapsed() > limitMs)
                loop.quit();
        });
        tick.start();
        loop.exec();
        return done();
    }

    // Far beyond what any of these waits takes on a slow machine: a wait that long has stopped.
    static constexpr qint64 WAIT_LIMIT_MS = 120'000;
};

} // namespace velmar::bench
