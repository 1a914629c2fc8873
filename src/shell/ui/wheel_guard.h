#pragma once

#include <QObject>

class QWidget;

namespace velmar {

// Keeps the mouse wheel for scrolling. A spin box, slider or drop-down inside a scrolling view
// takes the wheel only while it has the focus; otherwise the wheel goes on to the view, which
// scrolls, and the value stays as it was. The wheel never gives these controls the focus either,
// so passing over one while scrolling cannot make it take the next turn.
// Install one on the application before the first widget is made; user-interface thread only.
class WheelGuard : public QObject {
    Q_OBJECT
public:
    explicit WheelGuard(QObject* parent = nullptr) : QObject(parent) {}

    // Whether widget is a value control whose wheel the guard holds back while it has no focus.
    static bool guards(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace velmar
