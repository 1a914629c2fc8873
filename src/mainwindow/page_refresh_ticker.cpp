/*
 * Limits drawing with two flags: requests at 0, 5 and 9 ms give refreshDue at about 0 and 16 ms.
 */
#include "mainwindow/page_refresh_ticker.h"

namespace velmar {

PageRefreshTicker::PageRefreshTicker(TimerSource& timers, QObject* parent)
    : QObject(parent), _timers(timers) {}

void PageRefreshTicker::request() {
    if (_ticking) {
        _pending = true;
        return;
    }
    _ticking = true;
    _timers.singleShot(TICK, this, [this] { tickEnded(); });
    // Emitted last, so a request from a connected slot only sets _pending.
    emit refreshDue();
}

void PageRefreshTicker::tickEnded() {
    _ticking = false;
    if (!_pending)
        return;
    _pending = false;
    request();
}

} // namespace velmar
