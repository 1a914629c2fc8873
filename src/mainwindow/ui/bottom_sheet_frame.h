#pragma once

#include <QWidget>

class QVBoxLayout;

namespace velmar {

class BottomSheetHandle;

// The narrow layout's sheet: it lies over the lower part of its parent, anchored at the bottom,
// between its smallest height (12 % of the parent's) and the whole parent. Its handle says that
// it holds the trace; dragging the handle moves the sheet's top edge, and a click on it (or Enter
// or Space while it has the focus) opens the smallest sheet to the whole parent and brings any
// other back to the smallest.
class BottomSheetFrame : public QWidget {
    Q_OBJECT
public:
    explicit BottomSheetFrame(QWidget* parent);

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

private:
    bool isSmallest() const;

    QVBoxLayout* _column;
    BottomSheetHandle* _handle;
    QWidget* _content = nullptr;
    double _share;
    int _topAtDragStart = 0;
};

} // namespace velmar
