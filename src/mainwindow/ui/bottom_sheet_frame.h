#pragma once

#include <QWidget>

class QVBoxLayout;

namespace velmar {

class BottomSheetHandle;
class KeyboardCover;

// The narrow layout's sheet: it lies over the lower part of its parent, anchored at the bottom,
// between its smallest height (12 % of the parent's, the room the banners at the window's top take
// from the parent counted in) and the whole parent. Its handle says that
// it holds the trace; dragging the handle moves the sheet's top edge, and a click on it (or Enter
// or Space while it has the focus) opens the smallest sheet to the whole parent and brings any
// other back to the smallest.
//
// While shown, the sheet keeps its height free at the bottom of its parent: the parent's layout
// ends where the sheet begins, so that the sheet covers nothing the parent lays out, and what the
// parent shows above it is whole in sight. Opened to the whole parent, it covers the parent's
// other children: they take no focus and no key while it does (KeyboardCover), and the parent
// keeps its layout as for the smallest sheet.
//
// At its smallest the sheet shows only the top of its content (the trace pane's bottom switches;
// a scroll view is brought back to its top as the sheet comes down), and what it hides takes no
// keyboard focus: Tab and Shift+Tab pass over it to the next control
// in sight, focus set from the program goes to the handle, and so does the focus a hidden control
// had when the sheet closed or the window shrank. A control counts as hidden while less than half
// of its height or width is in sight; the content's scroll views too, which would scroll out of
// sight what the smallest sheet shows. A click still focuses what it hits. In the Tab order the
// controls the smallest sheet shows follow its handle (nextTabStop).
class BottomSheetFrame : public QWidget {
    Q_OBJECT
public:
    explicit BottomSheetFrame(QWidget* parent);
    ~BottomSheetFrame() override;

    BottomSheetHandle* handle() const { return _handle; }
    void setContent(QWidget* content);
    QWidget* takeContent();
    // The sheet's height as a share of the parent's (never below the smallest).
    double share() const { return _share; }
    void setShare(double share);
    // From the smallest height to the whole parent, or back to the smallest.
    void toggle();
    // Places the sheet in its parent again (after the parent was resized).
    void place();

    // Where Tab (`forward`) or Shift+Tab moves the focus from `from` while the sheet is at its
    // smallest: the window's order, with the controls the sheet shows right after its handle and
    // reached only from there; null while the sheet is open or hidden.
    QWidget* nextTabStop(QWidget* from, bool forward) const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int smallestHeight() const;
    // Whether the shown sheet spans its whole parent.
    bool coversParent() const;
    // Keeps the sheet's height free at the bottom of the parent while the sheet is shown.
    void keepRoomInParent();
    // A control that Tab may reach, in the sheet's window.
    bool isTabStop(const QWidget* widget) const;
    // The next (or previous) control in the window's focus chain from `from` outside the content.
    QWidget* chainStopOutsideContent(QWidget* from, bool forward) const;
    // The content's controls in sight, in the window's order.
    QList<QWidget*> contentStopsInSight() const;
    bool isSmallest() const;
    bool holdsInContent(const QWidget* widget) const;
    // A widget of the content that the closed sheet keeps out of sight.
    bool hides(const QWidget* widget) const;
    // Watches the focus while the content is closed, and moves it off a hidden control then.
    void updateFocusWatch();
    void moveFocusOffHiddenControl();
    // The widget that Tab (or Shift+Tab) reaches from `from` once what the sheet hides is passed
    // over.
    QWidget* nextInSight(QWidget* from, bool forward) const;

    QVBoxLayout* _column;
    BottomSheetHandle* _handle;
    // Owns the keyboard while the sheet covers the whole parent.
    KeyboardCover* _cover;
    QWidget* _content = nullptr;
    double _share;
    int _topAtDragStart = 0;
    bool _watchingFocus = false;
};

} // namespace velmar
