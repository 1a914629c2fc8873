#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QWidget>

namespace velmar {

// A horizontal line through the middle of its box that grows from the left edge to the full
// width in 4 s, shrinks back in 4 s, and so on while the widget lives.
class LineAnimated : public QWidget {
    Q_OBJECT
public:
    static constexpr int PERIOD_MS = 4000;

    explicit LineAnimated(QColor color, QWidget* parent = nullptr);

    double progress() const { return _progress; }
    // Sets the progress to that `elapsedMs` after the start (the animation's frame step).
    void advanceTo(qint64 elapsedMs);

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QColor _color;
    double _progress = 0;
    QElapsedTimer _clock;
    int _frameTimer = 0;
};

} // namespace velmar
