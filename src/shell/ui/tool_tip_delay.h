#pragma once

#include "shell/timer_source.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace velmar {

// Shows a widget's tooltip only after the pointer has rested on it for a given time. The text is
// the widget's toolTip(), or what `textAt` gives for the point (an empty text shows none).
class ToolTipDelay : public QObject {
    Q_OBJECT
public:
    using TextAt = std::function<QString(QPoint)>;

    static ToolTipDelay* install(QWidget* widget, int milliseconds, TimerSource& timers,
                                 TextAt textAt = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ToolTipDelay(QWidget* widget, int milliseconds, TimerSource& timers, TextAt textAt);

    QPointer<QWidget> _widget;
    int _milliseconds;
    TimerSource& _timers;
    TextAt _textAt;
    int _serial = 0;
};

} // namespace velmar
