#pragma once

#include "shell/timer_source.h"

#include <QPixmap>
#include <QWidget>

class QLabel;

namespace velmar {

class DigitalNumber;
class IconSlots;

// One signal icon of the main page: the slot's LED, its value text, the value in seven-segment
// digits and the change counter; the tooltip gives the signal's name and recent changes. A double
// tap asks to toggle the signal, a double tap on the counter row clears the counter and history,
// a long press asks for the signal chooser. The tooltip shows after the style's hover delay.
// refresh() reads the slot's state again. The keyboard does the same: the tile is a stop of the
// Tab order, named after its signal, that Space or Enter toggles, Delete clears and the context
// menu key (a screen reader's show-menu action) hands to the chooser.
class SignalIconTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int LONG_PRESS_MS = 500;
    // The LED colours by LED state: white, light green, green, yellow, brown, red, blue, amber.
    static QColor ledColour(int ledState);

    SignalIconTile(const IconSlots& icons, int slot, double ledRadius, double digitSize,
                   TimerSource& timers = TimerSource::system(), QWidget* parent = nullptr);

    int slot() const { return _slot; }
    void refresh();
    // A swipe took over the press: no long press follows.
    void cancelPress() { ++_pressSerial; }

    // What the tile shows, for tests and accessibility.
    QString valueText() const;
    int ledState() const { return _ledState; }
    qint64 shownValue() const;
    qint64 shownCounter() const;

    // Where the LED is drawn: at the tile's left, centred in its height.
    QRectF ledRect() const;

signals:
    void toggleRequested(int slot);
    void counterClearRequested(int slot);
    void chooserRequested(int slot);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The LED of `ledState` drawn at `led` in a pixmap from (0, 0), cached.
    static QPixmap ledPixmap(int ledState, QRectF led, qreal pixelRatio);

    const IconSlots& _icons;
    int _slot;
    double _ledRadius;
    TimerSource& _timers;
    int _ledState = 0;
    QLabel* _valueText = nullptr;
    DigitalNumber* _value = nullptr;
    QWidget* _counterRow = nullptr;
    DigitalNumber* _counter = nullptr;
    int _pressSerial = 0;
};

} // namespace velmar
