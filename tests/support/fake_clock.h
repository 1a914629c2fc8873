/*
 * Gives tests a clock whose time changes only through setNow() and advance(). Timers enter
 * themselves in the clock's list when built and leave it when destroyed, and advance() searches
 * that list for what to fire. Both sides hold plain references, so the clock must outlive its
 * timers.
 */
#pragma once

#include "mainwindow/clock.h"

#include <QList>

#include <memory>

namespace velmar::test {

// A clock that moves only when told, with single-shot timers that fire as it passes them.
class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 14), QTime(12, 0)))
        : _now(std::move(start)) {}

    qint64 msecsSinceEpoch() const override { return _now.toMSecsSinceEpoch(); }
    QDateTime localNow() const override { return _now; }

    // Jumps without firing anything; a timer left overdue fires at the next advance(), which first
    // sets the time back to its due time.
    void setNow(const QDateTime& now) { _now = now; }
    // Moves the time on by `ms`, firing every timer that falls due on the way, in time order.
    void advance(qint64 ms);

    std::unique_ptr<OneShotTimer> makeTimer();

private:
    class Timer;
    QDateTime _now;
    QList<Timer*> _timers;
};

class FakeClock::Timer : public OneShotTimer {
public:
    explicit Timer(FakeClock& clock) : _clock(clock) { _clock._timers.append(this); }
    ~Timer() override { _clock._timers.removeOne(this); }
    void start(int milliseconds, std::function<void()> timeout) override {
        _due = _clock.msecsSinceEpoch() + milliseconds;
        _timeout = std::move(timeout);
        _active = true;
    }
    void stop() override { _active = false; }
    bool isActive() const override { return _active; }

    qint64 due() const { return _due; }
    void fire() {
        // Cleared before the call, so the callback already sees the timer as inactive.
        _active = false;
        if (_timeout)
            _timeout();
    }

private:
    FakeClock& _clock;
    qint64 _due = 0;
    bool _active = false;
    std::function<void()> _timeout;
};

inline std::unique_ptr<OneShotTimer> FakeClock::makeTimer() {
    return std::make_unique<Timer>(*this);
}

inline void FakeClock::advance(qint64 ms) {
    const qint64 end = msecsSinceEpoch() + ms;
    for (;;) {
        Timer* next = nullptr;
        // Searched afresh after each firing, because a callback may start, stop, add or destroy
        // timers. On equal due times the timer created first wins.
        for (Timer* timer : std::as_const(_timers))
            if (timer->isActive() && timer->due() <= end && (!next || timer->due() < next->due()))
                next = timer;
        if (!next)
            break;
        // The callback sees its own due time: in advance(100), one firing at 30 that starts
        // another timer for 50 makes it due at 80, within the same call.
        _now = QDateTime::fromMSecsSinceEpoch(next->due());
        next->fire();
    }
    _now = QDateTime::fromMSecsSinceEpoch(end);
}

} // namespace velmar::test
