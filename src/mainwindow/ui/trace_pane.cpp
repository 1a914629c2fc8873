#include "mainwindow/ui/trace_pane.h"

#include "mainwindow/main_page_split.h"

#include <QVBoxLayout>

namespace velmar {

TracePane::TracePane(QWidget* parent) : QScrollArea(parent), _infoBarHost(new QWidget) {
    setObjectName(QStringLiteral("tracePane"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setMinimumHeight(MainPageSplit::TRACE_PANE_MIN_HEIGHT);
    _column = new QVBoxLayout(content);
    _column->setContentsMargins(0, 0, 0, 0);
    _infoBarHost->setObjectName(QStringLiteral("bottomInfoBarHost"));
    auto* hostLayout = new QVBoxLayout(_infoBarHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    _column->addWidget(_infoBarHost);
    _column->addStretch(1);
    setWidget(content);
}

void TracePane::setSheet(QWidget* sheet) {
    if (_sheet) {
        _column->removeWidget(_sheet);
        delete _sheet;
    } else {
        delete _column->takeAt(_column->count() - 1); // the stretch
    }
    _sheet = sheet;
    if (_sheet)
        _column->addWidget(_sheet, 1);
    else
        _column->addStretch(1);
}

} // namespace velmar
