/*
 * Shows one icon slot and turns taps and keys on it into signals. The tile only reads the slots:
 * refresh() copies the slot's texts and numbers into child widgets and keeps the LED state, while
 * changes are left to the receivers of the signals. The LED is no widget; paintEvent() draws it
 * from a cached pixmap in the margin left of the layout. Press, release, double tap and swipe
 * share one serial number, which decides whether a long press still counts. The IconSlots object
 * must outlive the tile.
 */
#include "mainwindow/ui/signal_icon_tile.h"

#include "mainwindow/icon_slots.h"
#include "shell/ui/accessible_control.h"
#include "visualisation/ui/digital_number.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QRadialGradient>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace velmar {

namespace {

// The value text in 15 points, shrunk to fit one line.
class FittedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Shrinks in half-point steps from 15 down to 6 points and cuts the text with an ellipsis if
    // even that is too wide.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QFont font = this->font();
        font.setPointSizeF(15);
        const QString shown = text();
        while (font.pointSizeF() > 6 &&
               QFontMetricsF(font).horizontalAdvance(shown) > contentsRect().width())
            font.setPointSizeF(font.pointSizeF() - 0.5);
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(
            contentsRect(), Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetrics(font).elidedText(shown, Qt::ElideRight, contentsRect().width()));
    }
};

QString historyText(const QStringList& history) {
    return QLatin1Char('[') + history.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

QColor SignalIconTile::ledColour(int ledState) {
    static const std::array<QColor, 8> colours{QColor(0xF5, 0xF5, 0xF5), QColor(0x9C, 0xEB, 0x7C),
                                               QColor(0x2E, 0xB8, 0x3A), QColor(0xFF, 0xE0, 0x33),
                                               QColor(0x8D, 0x5B, 0x34), QColor(0xE5, 0x30, 0x2B),
                                               QColor(0x2F, 0x7D, 0xE1), QColor(0xFF, 0xB3, 0x00)};
    // A state outside 0 to 7 takes the nearest end: -1 shows as 0 and 9 as 7.
    return colours[std::clamp(ledState, 0, 7)];
}

SignalIconTile::SignalIconTile(const IconSlots& icons, int slot, double ledRadius, double digitSize,
                               TimerSource& timers, QWidget* parent)
    : QWidget(parent), _icons(icons), _slot(slot), _ledRadius(ledRadius), _timers(timers) {
    auto* row = new QHBoxLayout(this);
    // Leaves room for the LED, which starts at x = 6: a radius of 10 gives a margin of 32, so the
    // LED ends at 26 and 6 px stay free.
    row->setContentsMargins(int(2 * ledRadius) + 12, 2, 4, 2);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    row->addLayout(column, 1);

    auto* valueRow = new QHBoxLayout;
    _valueText = new FittedLabel(this);
    _valueText->setObjectName(QStringLiteral("valueText"));
    // A set minimum replaces the label's own, which is as wide as its text; a long value then
    // shrinks in FittedLabel instead of widening the tile.
    _valueText->setMinimumWidth(20);
    valueRow->addWidget(_valueText, 1);
    valueRow->addWidget(new DigitalColon(digitSize, {}, this), 0, Qt::AlignVCenter);
    _value = new DigitalNumber(0, 2, digitSize, {}, this);
    valueRow->addWidget(_value, 0, Qt::AlignVCenter);
    column->addStretch();
    column->addLayout(valueRow);
    column->addStretch();

    _counterRow = new QWidget(this);
    _counterRow->setObjectName(QStringLiteral("counterRow"));
    auto* counterLayout = new QHBoxLayout(_counterRow);
    counterLayout->setContentsMargins(0, 0, 0, 0);
    counterLayout->addWidget(new QLabel(QStringLiteral(" Signal Counter  "), _counterRow));
    counterLayout->addWidget(new DigitalColon(digitSize * 0.6, {}, _counterRow), 0,
                             Qt::AlignVCenter);
    _counter = new DigitalNumber(0, 2, digitSize * 0.6, {}, _counterRow);
    counterLayout->addWidget(_counter, 0, Qt::AlignVCenter);
    counterLayout->addStretch();
    // Double taps on the row reach the tile, which tells the row from the rest by position.
    _counterRow->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(_counterRow);
    // The keyboard reaches the tile, not a click: a click on it has no other use.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleDescription(QStringLiteral(
        "toggles its signal; Delete clears its counter, the menu key assigns another signal"));
    AccessibleControl::describe(this, QAccessible::Button,
                                AccessibleControl::Actions::PressAndMenu);
    // Comes last because it writes to the child widgets made above.
    refresh();
}

void SignalIconTile::refresh() {
    // Each part repaints only when what it shows changed, so a changed icon repaints only itself.
    _valueText->setText(_icons.iconValueTexts[_slot]);
    _value->setValue(_icons.iconValues[_slot]);
    _counter->setValue(_icons.iconChangeCounters[_slot]);
    const QString toolTip = _icons.iconSignalNames[_slot] + QStringLiteral("  ") +
                            historyText(_icons.iconHistories[_slot]);
    // Setting a tooltip sends a change event even for the same text, hence the comparison.
    if (toolTip != this->toolTip())
        setToolTip(toolTip);
    const QString name =
        QStringLiteral("signal icon %1: %2").arg(_slot + 1).arg(_icons.iconSignalNames[_slot]);
    if (name != accessibleName())
        setAccessibleName(name);
    if (_ledState != _icons.iconLedStates[_slot]) {
        _ledState = _icons.iconLedStates[_slot];
        // One pixel more on each side covers the outline, whose pen lies half outside the ellipse.
        // paintEvent() tests against the same area.
        update(ledRect().toAlignedRect().adjusted(-1, -1, 1, 1));
    }
}

QString SignalIconTile::valueText() const {
    return _valueText->text();
}

qint64 SignalIconTile::shownValue() const {
    return _value->value();
}

qint64 SignalIconTile::shownCounter() const {
    return _counter->value();
}

QRectF SignalIconTile::ledRect() const {
    // The diameter shrinks in a low tile to keep 2 px free above and below: radius 14 in a tile 24
    // px high gives min(28, 20) = 20.
    const double diameter = std::min(2 * _ledRadius, double(height()) - 4);
    return {6, (height() - diameter) / 2, diameter, diameter};
}

void SignalIconTile::paintEvent(QPaintEvent* event) {
    const QRectF led = ledRect();
    // The parts' repaints reach the tile behind them too: the LED is drawn only where it shows.
    if (!event->rect().intersects(led.toAlignedRect().adjusted(-1, -1, 1, 1)))
        return;
    // A live value changes the LED with every frame: each look is drawn once and then copied.
    const QPoint origin(int(std::floor(led.x())) - 1, int(std::floor(led.y())) - 1);
    // The pixmap starts one whole pixel left of and above the LED, and the fraction stays in the
    // moved rectangle: y = 9.5 gives origin 8 and 1.5 inside the pixmap.
    QPainter(this).drawPixmap(origin,
                              ledPixmap(_ledState, led.translated(-origin), devicePixelRatioF()));
}

QPixmap SignalIconTile::ledPixmap(int ledState, QRectF led, qreal pixelRatio) {
    // The key holds what the drawing depends on, so tiles with equal LED geometry and state share
    // one pixmap. The cache may drop entries, and then the LED is drawn again.
    const QString key = QStringLiteral("velmarIconLed:%1:%2:%3:%4:%5:%6")
                            .arg(ledState)
                            .arg(led.x())
                            .arg(led.y())
                            .arg(led.width())
                            .arg(led.height())
                            .arg(pixelRatio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    const QSize size(int(std::ceil(led.right())) + 2, int(std::ceil(led.bottom())) + 2);
    pixmap = QPixmap(size * pixelRatio);
    // Set before painting, so that the painter works in logical pixels: a side of 23 at ratio 2
    // has 46 real pixels and is still addressed as 23.
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = ledColour(ledState);
    QRadialGradient glow(led.center() - QPointF(led.width() / 6, led.height() / 6),
                         led.width() / 2);
    glow.setColorAt(0, colour.lighter(160));
    glow.setColorAt(1, colour.darker(115));
    painter.setBrush(glow);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    painter.drawEllipse(led);
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void SignalIconTile::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // The timer is not stopped but outdated. If a press makes the serial 1, the timer keeps 1; a
    // release within 500 ms makes the serial 2, and the timer then finds no match and does
    // nothing.
    const int serial = ++_pressSerial;
    _timers.singleShot(std::chrono::milliseconds(LONG_PRESS_MS), this, [this, serial] {
        if (serial == _pressSerial)
            emit chooserRequested(_slot);
    });
}

void SignalIconTile::mouseReleaseEvent(QMouseEvent*) {
    ++_pressSerial;
}

void SignalIconTile::mouseDoubleClickEvent(QMouseEvent* event) {
    ++_pressSerial;
    // The row is a direct child of the tile, so its geometry and the event's position use the same
    // coordinates.
    if (_counterRow->geometry().contains(event->position().toPoint()))
        emit counterClearRequested(_slot);
    else
        emit toggleRequested(_slot);
}

void SignalIconTile::keyPressEvent(QKeyEvent* event) {
    // The keypad's Enter carries KeypadModifier, which is therefore ignored; with any other
    // modifier the key goes to the base class.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (plain ? event->key() : Qt::Key_unknown) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Holding the key toggles once; its repeats are accepted without effect.
        if (!event->isAutoRepeat())
            emit toggleRequested(_slot);
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        emit counterClearRequested(_slot);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void SignalIconTile::contextMenuEvent(QContextMenuEvent* event) {
    // A right click is left to the base class, so with the mouse the chooser opens by long press
    // alone.
    if (event->reason() != QContextMenuEvent::Keyboard) {
        QWidget::contextMenuEvent(event);
        return;
    }
    event->accept();
    emit chooserRequested(_slot);
}

} // namespace velmar
