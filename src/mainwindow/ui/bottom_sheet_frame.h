#pragma once

#include <QWidget>

class QVBoxLayout;

namespace velmar {

// The narrow layout's sheet: it lies over the lower part of its parent, anchored at the bottom,
// and its handle drags it up and down between its smallest height (12 % of the parent's) and the
// whole parent.
class BottomSheetFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int HANDLE_HEIGHT = 18;

    explicit BottomSheetFrame(QWidget* parent);

    void setContent(QWidget* content);
    QWidget* takeContent();
    // The sheet's height as a share of the parent's (never below the smallest).
    double share() const { return _share; }
    void setShare(double share);
    // Places the sheet in its parent again (after the parent was resized).
    void place();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* _column;
    QWidget* _content = nullptr;
    double _share;
    bool _dragging = false;
};

} // namespace velmar
