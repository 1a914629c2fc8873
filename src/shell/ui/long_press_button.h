#pragma once

#include "shell/timer_source.h"

#include <QToolButton>

namespace velmar {

// A button that tells a tap from a long press: held for LONG_PRESS_MS it reports longPressed()
// (and no tap when released); released earlier it reports tapped(). The keyboard does the same:
// Space held or released, Enter a tap, and the context menu key (or Shift+F10) a long press; a
// screen reader's press is a tap and its show-menu action a long press. Where the button is too
// narrow for its text on one line, TextFit::Wrap breaks the text into lines at word boundaries and
// the button grows in height to hold them; TextFit::Elide ends the text in "…" and shows the whole
// text as the tooltip. Either lets the button shrink below its text's width; text() stays whole.
// An eliding button asks for no more room than its shortest form, so that buttons side by side
// share their row equally whatever their texts: give it room with an expanding size policy.
class LongPressButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int LONG_PRESS_MS = 500;
    enum class TextFit { OneLine, Wrap, Elide };

    explicit LongPressButton(TimerSource& timers, QWidget* parent = nullptr);

    void setTextFit(TextFit fit);
    bool hasHeightForWidth() const override { return _fit == TextFit::Wrap; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Whether an eliding button shows its text cut at its current width.
    bool isElided() const;

signals:
    void tapped();
    void longPressed();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // A press of the mouse or of Space began: a long press follows once it is held long enough.
    void startHold();

    // The width the text may take beside or under the icon.
    int textRoom() const;

    TimerSource& _timers;
    int _pressSerial = 0;
    bool _held = false;
    bool _longPressFired = false;
    TextFit _fit = TextFit::OneLine;
};

} // namespace velmar
