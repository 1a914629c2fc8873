/*
 * Answers wall-clock questions and single-shot requests straight from Qt, and measures spans with
 * an elapsed timer that runs from the source's construction. All callers of system() share one
 * instance, so their monotonic readings can be compared.
 */
#include "shell/timer_source.h"

#include <QElapsedTimer>
#include <QTimer>

namespace velmar {

namespace {

class QtTimerSource : public TimerSource {
public:
    void singleShot(std::chrono::milliseconds delay, QObject* context,
                    std::function<void()> callback) override {
        QTimer::singleShot(delay, context, std::move(callback));
    }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 msecsSinceEpoch() const override { return QDateTime::currentMSecsSinceEpoch(); }
    qint64 monotonicMsecs() const override { return _monotonic.elapsed(); }
    qint64 monotonicMicros() const override { return _monotonic.nsecsElapsed() / 1000; }

private:
    // Started in the initialiser, since a QElapsedTimer never started gives no meaningful reading.
    QElapsedTimer _monotonic = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
};

} // namespace

TimerSource& TimerSource::system() {
    static QtTimerSource source;
    return source;
}

} // namespace velmar
