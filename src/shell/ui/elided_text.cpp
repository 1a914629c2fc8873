/*
 * Holds the width floor and the tooltip answer for elided controls.
 */
#include "shell/ui/elided_text.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace velmar::elided_text {

int minimumWidth(const QFontMetrics& metrics) {
    return metrics.horizontalAdvance(QStringLiteral("Wxy\u2026"));
}

bool showWholeText(QWidget* widget, QEvent* event, const QString& text, bool elided) {
    // On false the caller hands the event to its base class, which can then show the widget's own
    // tooltip.
    if (event->type() != QEvent::ToolTip || !elided || !widget->toolTip().isEmpty())
        return false;
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, widget);
    return true;
}

} // namespace velmar::elided_text
