#pragma once

#include <QObject>

class QAbstractScrollArea;
class QWidget;

namespace velmar {

// Keeps the mouse wheel for scrolling. A spin box, slider or drop-down inside a scrolling view
// takes the wheel only while it has the focus (never inside a view handed to leaveWheelToView);
// otherwise the wheel goes on to the view, which scrolls, and the value stays as it was. The wheel
// never gives these controls the focus either, so passing over one while scrolling cannot make it
// take the next turn. Install one on the application before the first widget is made;
// user-interface thread only.
class WheelGuard : public QObject {
    Q_OBJECT
public:
    explicit WheelGuard(QObject* parent = nullptr) : QObject(parent) {}

    // Whether widget is a value control whose wheel the guard holds back while it has no focus.
    static bool guards(const QWidget* widget);

    // The value controls inside view never take the wheel, focused or not: for a view whose
    // controls store each change at once, where a turn of the wheel is always meant to scroll
    // and a focused control would otherwise store a value the user never chose.
    static void leaveWheelToView(QAbstractScrollArea* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace velmar
