#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QEvent>

#include <chrono>

namespace velmar::test {

// Drives the Qt animations of this thread (QVariantAnimation and the like) for its life: their
// time moves only when the test calls advance(), as ManualTimerSource does for timers.
class ManualAnimationDriver : public QAnimationDriver {
public:
    ManualAnimationDriver() { install(); }
    ~ManualAnimationDriver() override { uninstall(); }

    using QAnimationDriver::advance;

    // Moves the animations started so far on by `step`.
    void advance(std::chrono::milliseconds step) {
        // Qt takes a started animation in through two queued calls, the second posted by the
        // first, and each sendPostedEvents delivers only what was posted before it began.
        for (int call = 0; call < 2; ++call)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        _elapsed += step.count();
        QAnimationDriver::advance();
    }

    qint64 elapsed() const override { return _elapsed; }

protected:
    void start() override {
        _elapsed = 0; // Qt adds this to the time at which the driver started
        QAnimationDriver::start();
    }

private:
    qint64 _elapsed = 0;
};

} // namespace velmar::test
