/*
 * Paints a label's text cut to the width inside its margins while the stored text stays whole. The
 * cut text is worked out anew from the current font and width each time, so painting and the
 * tooltip check agree and a resize leaves no stale result behind.
 */
#include "shell/ui/elided_label.h"

#include "shell/ui/elided_text.h"

#include <QPainter>
#include <QStyle>

namespace velmar {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

QSize ElidedLabel::minimumSizeHint() const {
    const QMargins margins = contentsMargins();
    return {elided_text::minimumWidth(fontMetrics()) + margins.left() + margins.right(),
            QLabel::minimumSizeHint().height()};
}

bool ElidedLabel::isElided() const {
    // elidedText() returns a text that fits unchanged, so any difference means a cut.
    return shownText() != text();
}

QString ElidedLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

bool ElidedLabel::event(QEvent* event) {
    if (elided_text::showWholeText(this, event, text(), isElided()))
        return true;
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    // Whole, it is drawn as any label, selection included.
    if (!isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(),
                          shownText(), foregroundRole());
}

} // namespace velmar
