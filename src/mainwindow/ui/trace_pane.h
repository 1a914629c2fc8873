#pragma once

#include "shell/ui/styled_scroll_view.h"

class QVBoxLayout;

namespace velmar {

// The trace pane: a vertical scroll view at least 750 px high, with the styled scroll bar and
// mouse-drag scrolling, holding the bottom info bar's host above the trace sheet's host. The page
// puts the sheet in; the pane lies beside the main column in the wide layout and in the bottom
// sheet in the narrow one. Its content is one page laid out to the pane's height, which scrolls
// only while the pane is lower than that: when the pane grows (a window maximised again, the
// bottom sheet pulled up), the page is shown from its top again, the bottom switches first.
class TracePane : public StyledScrollView {
    Q_OBJECT
public:
    explicit TracePane(QWidget* parent = nullptr);

    // Where the bottom info bar goes.
    QWidget* bottomInfoBarHost() const { return _infoBarHost; }
    // Puts the trace sheet below the info bar; the drags inside `ownDrags` stay its own.
    void setSheet(QWidget* sheet, QWidget* ownDrags = nullptr);
    QWidget* sheet() const { return _sheet; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* _infoBarHost;
    QVBoxLayout* _column;
    QWidget* _sheet = nullptr;
};

} // namespace velmar
