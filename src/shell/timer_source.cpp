#include "shell/timer_source.h"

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
};

} // namespace

TimerSource& TimerSource::system() {
    static QtTimerSource source;
    return source;
}

} // namespace velmar
