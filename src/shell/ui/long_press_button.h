#pragma once

#include "shell/timer_source.h"

#include <QToolButton>

namespace velmar {

// A button that tells a tap from a long press: held for LONG_PRESS_MS it reports longPressed()
// (and no tap when released); released earlier it reports tapped(). With setWrapsText(true) its
// text breaks into lines at word boundaries where the button is too narrow for one line, and the
// button grows in height to hold them.
class LongPressButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int LONG_PRESS_MS = 500;

    explicit LongPressButton(TimerSource& timers, QWidget* parent = nullptr);

    void setWrapsText(bool wraps);
    bool hasHeightForWidth() const override { return _wrapsText; }
    int heightForWidth(int width) const override;
    QSize minimumSizeHint() const override;

signals:
    void tapped();
    void longPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TimerSource& _timers;
    int _pressSerial = 0;
    bool _held = false;
    bool _longPressFired = false;
    bool _wrapsText = false;
};

} // namespace velmar
