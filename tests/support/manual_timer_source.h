#pragma once

#include "shell/timer_source.h"

#include <QPointer>

#include <algorithm>
#include <vector>

namespace velmar::test {

// A TimerSource whose time moves only when the test says so: advance() runs every callback that
// has come due, in the order of its due time, skipping those whose context has gone; now() moves
// with it from a fixed start.
class ManualTimerSource : public TimerSource {
public:
    explicit ManualTimerSource(QDateTime start = QDateTime(QDate(2026, 12, 14), QTime(12, 0)))
        : _start(std::move(start)) {}

    QDateTime now() const override { return _start.addMSecs(_now.count()); }
    // Sets the wall-clock time without running any callback (a jump of the system clock).
    void setNow(const QDateTime& now) { _start = now.addMSecs(-_now.count()); }
    qint64 monotonicMsecs() const override { return _now.count(); }

    void singleShot(std::chrono::milliseconds delay, QObject* context,
                    std::function<void()> callback) override {
        _pending.push_back({_now + delay, _nextSequence++, context, std::move(callback)});
    }

    void advance(std::chrono::milliseconds step) {
        const auto until = _now + step;
        while (true) {
            auto due = std::min_element(_pending.begin(), _pending.end(), [](auto& a, auto& b) {
                return std::tie(a.dueAt, a.sequence) < std::tie(b.dueAt, b.sequence);
            });
            if (due == _pending.end() || due->dueAt > until)
                break;
            Pending fired = std::move(*due);
            _pending.erase(due);
            _now = fired.dueAt;
            if (fired.context)
                fired.callback();
        }
        _now = until;
    }

    std::size_t pendingCount() const { return _pending.size(); }
    // The time this source has reached, from 0 at its creation.
    std::chrono::milliseconds elapsed() const { return _now; }

private:
    struct Pending {
        std::chrono::milliseconds dueAt;
        quint64 sequence;
        QPointer<QObject> context;
        std::function<void()> callback;
    };

    QDateTime _start;
    std::chrono::milliseconds _now{0};
    quint64 _nextSequence = 0;
    std::vector<Pending> _pending;
};

} // namespace velmar::test
