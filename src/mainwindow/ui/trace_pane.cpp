/*
 * Builds the pane's column and keeps its last slot filled by either the sheet or a stretch. The
 * constructor starts with the stretch, and setSheet swaps one for the other. A filter on the
 * viewport watches for height changes.
 */
#include "mainwindow/ui/trace_pane.h"

#include "mainwindow/main_page_split.h"
#include "shell/ui/my_custom_scroll_behavior.h"
#include "shell/ui/scroll_controller.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmar {

TracePane::TracePane(QWidget* parent)
    : StyledScrollView(new QWidget, parent), _infoBarHost(new QWidget) {
    setObjectName(QStringLiteral("tracePane"));
    QWidget* content = child();
    content->setMinimumHeight(MainPageSplit::TRACE_PANE_MIN_HEIGHT);
    _column = new QVBoxLayout(content);
    _column->setContentsMargins(0, 0, 0, 0);
    _infoBarHost->setObjectName(QStringLiteral("bottomInfoBarHost"));
    auto* hostLayout = new QVBoxLayout(_infoBarHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    _column->addWidget(_infoBarHost);
    _column->addStretch(1);
    MyCustomScrollBehavior::apply(scrollArea());
    scrollArea()->viewport()->installEventFilter(this);
    scrollArea()->setAccessibleName(QStringLiteral("trace pane"));
}

bool TracePane::eventFilter(QObject* watched, QEvent* event) {
    // Growth from 400 to 600 px scrolls to the top; shrinking or a change of width alone keeps the
    // position.
    if (watched == scrollArea()->viewport() && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->size().height() > resize->oldSize().height())
            controller()->jumpTo(0);
    }
    return StyledScrollView::eventFilter(watched, event);
}

void TracePane::setSheet(QWidget* sheet, QWidget* ownDrags) {
    // The pane owns the sheet, so replacing it deletes the old one. Without a sheet the last item
    // is the stretch, which must go or it would stay above the new sheet.
    if (_sheet) {
        _column->removeWidget(_sheet);
        delete _sheet;
    } else {
        delete _column->takeAt(_column->count() - 1); // the stretch
    }
    _sheet = sheet;
    if (ownDrags)
        MyCustomScrollBehavior::keepOwnDrags(ownDrags);
    if (_sheet)
        _column->addWidget(_sheet, 1);
    else
        _column->addStretch(1);
}

} // namespace velmar
