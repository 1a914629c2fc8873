#pragma once

#include <QTimer>
#include <QToolButton>

namespace velmar {

// A tool button that tells a tap from a long press: held for LONG_PRESS it emits longPressed at
// once and no tap on release; released earlier it emits tapped.
class LongPressButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds LONG_PRESS{500};

    explicit LongPressButton(QWidget* parent = nullptr);

signals:
    void tapped();
    void longPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QTimer _hold;
    bool _longPressed = false;
};

} // namespace velmar
