#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace velmar {

// A spinner for a job without a known end: an arc that runs round a circle and grows and shrinks
// as it goes. It animates only while shown, so a hidden spinner costs nothing.
class CircularProgressIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int diameter = 36;
    static constexpr int strokeWidth = 4;
    static constexpr int frameMs = 16;
    static constexpr int turnMs = 1333; // one turn of the arc

    explicit CircularProgressIndicator(QWidget* parent = nullptr);

    bool isAnimating() const { return _frames.isActive(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer _frames;
    QElapsedTimer _clock;
};

} // namespace velmar
