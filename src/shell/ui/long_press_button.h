#pragma once

#include "shell/timer_source.h"

#include <QToolButton>

namespace velmar {

// A button that tells a tap from a long press: held for LONG_PRESS_MS it reports longPressed()
// (and no tap when released); released earlier it reports tapped().
class LongPressButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int LONG_PRESS_MS = 500;

    explicit LongPressButton(TimerSource& timers, QWidget* parent = nullptr);

signals:
    void tapped();
    void longPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TimerSource& _timers;
    int _pressSerial = 0;
    bool _held = false;
    bool _longPressFired = false;
};

} // namespace velmar
