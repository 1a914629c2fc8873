#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

namespace velmar {

// Wall-clock time as the main window reads it; tests give their own.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since the epoch (the relay batch's pacing).
    virtual qint64 msecsSinceEpoch() const = 0;
    // The local date and time (time of day of an NFC record, today's date of relayed frames).
    virtual QDateTime localNow() const = 0;
};

class SystemClock : public Clock {
public:
    qint64 msecsSinceEpoch() const override { return QDateTime::currentMSecsSinceEpoch(); }
    QDateTime localNow() const override { return QDateTime::currentDateTime(); }
};

// A restartable single-shot timer; tests give one driven by their clock.
class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    // Runs `timeout` once after `milliseconds`; a second start replaces the first.
    virtual void start(int milliseconds, std::function<void()> timeout) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class QtOneShotTimer : public OneShotTimer {
public:
    QtOneShotTimer() {
        _timer.setSingleShot(true);
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            if (_timeout)
                _timeout();
        });
    }
    void start(int milliseconds, std::function<void()> timeout) override {
        _timeout = std::move(timeout);
        _timer.start(milliseconds);
    }
    void stop() override { _timer.stop(); }
    bool isActive() const override { return _timer.isActive(); }

private:
    QTimer _timer;
    std::function<void()> _timeout;
};

} // namespace velmar
