#pragma once

#include "shell/timer_source.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <map>

namespace velmar {

// The windows of the grid's throttled and debounced lanes, timed by a TimerSource on the
// context's thread. close() ends every open window without passing anything.

// The first event of a window passes; the others until the window closes are dropped.
class KorvoLeadingThrottle {
public:
    KorvoLeadingThrottle(TimerSource& timers, QObject* context)
        : _timers(timers), _context(context) {}
    // True when the event passes: no window was open, and one now opens for `window`.
    bool offer(std::chrono::milliseconds window);
    void close();

private:
    TimerSource& _timers;
    QObject* _context;
    bool _open = false;
    quint64 _generation = 0;
};

// The first event of a window opens it; when it closes, the latest event offered passes.
class KorvoTrailingThrottle {
public:
    KorvoTrailingThrottle(TimerSource& timers, QObject* context)
        : _timers(timers), _context(context) {}
    void offer(std::chrono::milliseconds window, std::function<void()> pass);
    void close();

private:
    TimerSource& _timers;
    QObject* _context;
    std::function<void()> _latest;
    quint64 _generation = 0;
};

// Every event restarts its key's window; when it runs out, the key's last event passes. Events
// of different keys never cancel each other.
class KorvoDebounce {
public:
    KorvoDebounce(TimerSource& timers, QObject* context) : _timers(timers), _context(context) {}
    void offer(std::chrono::milliseconds window, const void* key, std::function<void()> pass);
    void close();

private:
    struct Window {
        quint64 generation = 0;
        std::function<void()> latest;
    };

    TimerSource& _timers;
    QObject* _context;
    std::map<const void*, Window> _windows;
    quint64 _generation = 0;
};

} // namespace velmar
