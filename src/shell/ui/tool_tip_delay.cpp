/*
 * Holds back one widget's tooltip event and shows the text itself once a timer has run out. A new
 * request, a leave, a press or a hide raises the serial number, and a timer that finds its own
 * number outdated does nothing, so pending timers need no cancelling.
 */
#include "shell/ui/tool_tip_delay.h"

#include <QHelpEvent>
#include <QToolTip>

namespace velmar {

ToolTipDelay* ToolTipDelay::install(QWidget* widget, int milliseconds, TimerSource& timers,
                                    TextAt textAt) {
    auto* delay = new ToolTipDelay(widget, milliseconds, timers, std::move(textAt));
    widget->installEventFilter(delay);
    return delay;
}

ToolTipDelay::ToolTipDelay(QWidget* widget, int milliseconds, TimerSource& timers, TextAt textAt)
    : QObject(widget), _widget(widget), _milliseconds(milliseconds), _timers(timers),
      _textAt(std::move(textAt)) {}

bool ToolTipDelay::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _widget)
        return false;
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const QPoint local = help->pos();
        const QPoint global = help->globalPos();
        const int serial = ++_serial;
        _timers.singleShot(std::chrono::milliseconds(_milliseconds), this,
                           [this, serial, local, global] {
                               if (serial != _serial || !_widget)
                                   return;
                               // The text is fetched now, not at the request, so a tooltip changed
                               // during the wait shows its current text.
                               const QString text = _textAt ? _textAt(local) : _widget->toolTip();
                               if (!text.isEmpty())
                                   QToolTip::showText(global, text, _widget);
                           });
        // Taking the event keeps the widget from showing its tooltip at once.
        return true;
    }
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::Hide:
        ++_serial; // the pointer did not rest long enough
        break;
    default:
        break;
    }
    return false;
}

} // namespace velmar
