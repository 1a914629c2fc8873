#pragma once

class QEvent;
class QFontMetrics;
class QString;
class QWidget;

namespace velmar::elided_text {

// The narrowest a control with an elided text becomes: a few characters and the "…".
int minimumWidth(const QFontMetrics& metrics);

// Answers a tooltip request of `widget` that shows `text` cut: the whole text is the tooltip,
// unless the widget has a tooltip of its own. True when the request was answered.
bool showWholeText(QWidget* widget, QEvent* event, const QString& text, bool elided);

} // namespace velmar::elided_text
