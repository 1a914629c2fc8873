#pragma once

#include "shell/frame_ticker.h"
#include "shell/timer_source.h"

#include <QColor>
#include <QWidget>

namespace velmar {

// A spinner for a job without a known end: an arc that runs round a circle and grows and shrinks
// as it goes. It animates only while shown, so a hidden spinner costs nothing.
class CircularProgressIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int diameter = 36;
    static constexpr int strokeWidth = 4;
    static constexpr int turnMs = 1333; // one turn of the arc

    explicit CircularProgressIndicator(QWidget* parent = nullptr,
                                       TimerSource& timers = TimerSource::system());

    bool isAnimating() const { return _frames.isActive(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TimerSource& _timers;
    FrameTicker _frames;
    qint64 _shownAt = 0; // on the timer source's monotonic clock
};

} // namespace velmar
