/*
 * A label in a tooltip window whose place is worked out from a given area. showBeside() sizes and
 * places it, shows it, then starts watching the whole application's events and a time-out. Either
 * of these may hide it, and hideEvent() ends the watching however it was hidden.
 */
#include "shell/ui/placed_tool_tip.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QToolTip>

#include <algorithm>

namespace velmar {

PlacedToolTip::PlacedToolTip(TimerSource& timers, QWidget* parent)
    : QLabel(parent, Qt::ToolTip | Qt::BypassGraphicsProxyWidget), _timers(timers) {
    setObjectName(QStringLiteral("placedToolTip"));
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setFont(QToolTip::font());
    setTextFormat(Qt::PlainText);
    setMargin(1 + style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The style gives the opacity as 0 to 255, the window takes 0 to 1.
    setWindowOpacity(style()->styleHint(QStyle::SH_ToolTipLabel_Opacity, nullptr, this) / 255.0);
}

void PlacedToolTip::showBeside(const QRect& area, const QString& text) {
    // The theme's tooltip colours, also after a theme switch.
    setPalette(QToolTip::palette());
    setText(text);
    adjustSize();
    winId(); // the platform's window, and with it the frame the platform may draw around it
    const QSize outer = frameGeometry().size();
    const QScreen* screen = QGuiApplication::screenAt(area.center());
    const QRect room = screen ? screen->availableGeometry() : area;
    // An area top of 100 and a height of 20 give 100 - 2 - 20 = 78; only a result over the
    // screen's top moves it below.
    QPoint at(area.left(), area.top() - GAP - outer.height());
    if (at.y() < room.top())
        at.setY(area.bottom() + 1 + GAP);
    // The inner max keeps the upper bound from falling under the lower one, which std::clamp
    // forbids: a tooltip larger than the screen starts at its top or left edge.
    at.setY(
        std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height())));
    at.setX(
        std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())));
    move(at);
    show();
    raise();
    qApp->installEventFilter(this);
    const int showing = ++_showings;
    _timers.singleShot(SHOWN_FOR, this, [this, showing] {
        if (showing == _showings)
            hide();
    });
}

bool PlacedToolTip::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        // Hiding does not consume the event: the key or click still reaches its receiver.
        hide();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // The area it was placed beside may have gone elsewhere.
        if (watched->isWidgetType() && movesParent(static_cast<const QWidget*>(watched)))
            hide();
        break;
    default:
        break;
    }
    return QLabel::eventFilter(watched, event);
}

bool PlacedToolTip::movesParent(const QWidget* widget) const {
    const QWidget* parent = parentWidget();
    return parent && (widget == parent || widget->isAncestorOf(parent));
}

void PlacedToolTip::paintEvent(QPaintEvent* event) {
    {
        // The block ends this painter before QLabel opens its own on the same widget.
        QStylePainter painter(this);
        QStyleOptionFrame panel;
        panel.initFrom(this);
        painter.drawPrimitive(QStyle::PE_PanelTipLabel, panel);
    }
    QLabel::paintEvent(event);
}

void PlacedToolTip::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    QLabel::hideEvent(event);
}

} // namespace velmar
