#pragma once

#include <QPoint>
#include <QWidget>

namespace velmar {

// The top edge of the narrow layout's trace sheet: a grab bar, the title of what the sheet holds
// and an arrow that points the way a click moves the sheet. A click, or Enter, Return or Space
// while the handle has the keyboard focus, asks to open or close the sheet; a press that moves
// the pointer by the platform's drag distance or more drags the sheet's top edge instead, as Up and
// Down do by KEY_STEP pixels at a press. While it has the focus, from the keyboard or from a
// click, a mark in the focus colour runs along its edges.
class BottomSheetHandle : public QWidget {
    Q_OBJECT
public:
    static constexpr int HEIGHT = 28;
    static constexpr int KEY_STEP = 40;

    explicit BottomSheetHandle(QString title, QWidget* parent = nullptr);

    QString title() const { return _title; }
    // Open: the arrow points down (a click closes the sheet); closed: up.
    void setOpen(bool open);
    bool isOpen() const { return _open; }

    QSize sizeHint() const override;

signals:
    void toggleRequested();
    // A drag begins: the pointer has moved the drag distance since the press.
    void dragStarted();
    // While the handle is dragged: how far the pointer has moved down since the press.
    void dragged(int dy);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString _title;
    bool _open = false;
    bool _pressed = false;
    bool _dragging = false;
    QPoint _pressedAt; // on the screen
};

} // namespace velmar
