#pragma once

#include "shell/timer_source.h"

#include <QLabel>

#include <chrono>

namespace velmar {

// A tooltip shown beside an area of the screen, above it or below it where the screen has no room
// above, rather than under the pointer: for a hint about a widget whose every point shows data
// (a grid's rows), which the platform's tooltip would cover. It looks like the platform's tooltip,
// takes neither the focus nor the pointer, and goes as a tooltip does: at the next key, button or
// wheel event anywhere in the application, after SHOWN_FOR, or on hide(); and when its parent, or
// a widget that holds it, moves or changes size, which may take the area elsewhere.
class PlacedToolTip : public QLabel {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds SHOWN_FOR{10};
    // Between the tooltip and the area it is placed beside.
    static constexpr int GAP = 2;

    PlacedToolTip(TimerSource& timers, QWidget* parent);

    // Shows `text` beside `area` (in global coordinates), from its left edge.
    void showBeside(const QRect& area, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Whether moving or resizing `widget` moves or resizes the parent too.
    bool movesParent(const QWidget* widget) const;

    TimerSource& _timers;
    // Counts the showings: the time-out of an earlier one leaves a later one be.
    int _showings = 0;
};

} // namespace velmar
