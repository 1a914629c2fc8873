#pragma once

#include "shell/timer_source.h"

#include <QLabel>

namespace velmar {

// The short message shown at the top of a window: 50 pixels below the window's top inset, which
// holds the banners waiting for their "ok" (less in a window too short for it), centred, 20 pixels
// from either side at most, dark on the light theme and light on the dark one. It takes no pointer
// input. A window shows one toast at a time: a new one replaces it, and each toast's timer removes
// only that toast.
class ShowToast : public QLabel {
    Q_OBJECT
public:
    static constexpr int topOffset = 50;
    static constexpr int sideMargin = 20;
    static constexpr int fontPixelSize = 15;
    static constexpr int defaultSeconds = 3;

    // Shows text in context's window for seconds whole seconds.
    static ShowToast* showToast(const QString& text, QWidget* context, int seconds = defaultSeconds,
                                TimerSource& timers = TimerSource::system());

    // The toast showing in window, or nullptr.
    static ShowToast* current(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ShowToast(const QString& text, QWidget* window);
    void place();
};

} // namespace velmar
