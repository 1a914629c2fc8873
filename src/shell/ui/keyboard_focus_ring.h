#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace velmar {

class FocusRingFrame;

// Marks the control that has the keyboard focus with a 2 px ring in the focus colour (the
// highlight colour standing out 3:1 from the window's background), once the focus came there from
// the keyboard: Tab, Backtab or a shortcut. The styles' own marks are faint, and some controls
// draw none. A focus the mouse or the program gives is not marked, as it shows where the user
// already looks; but when the marked control is deleted, the program passing the focus on (to the
// control built anew in its place) keeps the mark. Install it on the application
// (QCoreApplication::installEventFilter).
class KeyboardFocusRing : public QObject {
    Q_OBJECT
public:
    static constexpr int WIDTH = 2;

    explicit KeyboardFocusRing(QObject* parent = nullptr);
    ~KeyboardFocusRing() override;

    // The control the ring marks now, or nullptr.
    QWidget* markedWidget() const;

    // `control` draws its own mark while it has the focus, in the focus colour: the ring leaves it
    // alone rather than mark it twice.
    static void leaveToItsOwnMark(QWidget* control);
    static bool marksItself(const QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mark(QWidget* widget);
    void unmark();

    // Lives in the marked control's parent, so that it moves and scrolls with the control.
    QPointer<FocusRingFrame> _ring;
    QPointer<QWidget> _lastMarked;
    // The marked control was deleted, and no control has had the focus since.
    bool _markedGone = false;
    QMetaObject::Connection _markedGoneWatch;
};

} // namespace velmar
