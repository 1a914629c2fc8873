#pragma once

#include "shell/timer_source.h"

#include <QObject>

#include <chrono>

namespace velmar {

// Coalesces the requests to draw the main page again into at most one drawing per frame tick:
// the first request after a quiet tick draws at once, the requests within a tick draw once at its
// end. A loaded bus asks for a drawing with each changed value (thousands a second); the page
// draws what they changed once per tick. Runs on the page's thread.
class PageRefreshTicker : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds TICK{16};

    explicit PageRefreshTicker(TimerSource& timers, QObject* parent = nullptr);

    void request();

signals:
    // The page should draw what changed since the last drawing.
    void refreshDue();

private:
    void tickEnded();

    TimerSource& _timers;
    bool _ticking = false;
    bool _pending = false;
};

} // namespace velmar
