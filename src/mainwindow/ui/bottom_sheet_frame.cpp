#include "mainwindow/ui/bottom_sheet_frame.h"

#include "mainwindow/main_page_split.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace velmar {

BottomSheetFrame::BottomSheetFrame(QWidget* parent)
    : QWidget(parent), _column(new QVBoxLayout(this)), _share(MainPageSplit::SHEET_MIN_SHARE) {
    setObjectName(QStringLiteral("bottomSheet"));
    setAutoFillBackground(true);
    _column->setContentsMargins(0, HANDLE_HEIGHT, 0, 0);
    _column->setSpacing(0);
}

void BottomSheetFrame::setContent(QWidget* content) {
    _content = content;
    _column->addWidget(content);
    content->show();
}

QWidget* BottomSheetFrame::takeContent() {
    QWidget* content = _content;
    if (content)
        _column->removeWidget(content);
    _content = nullptr;
    return content;
}

void BottomSheetFrame::setShare(double share) {
    _share = std::clamp(share, MainPageSplit::SHEET_MIN_SHARE, 1.0);
    place();
}

void BottomSheetFrame::place() {
    if (!parentWidget())
        return;
    const QRect area = parentWidget()->rect();
    const int height = std::max(HANDLE_HEIGHT, static_cast<int>(area.height() * _share + 0.5));
    setGeometry(0, area.height() - height, area.width(), height);
    raise();
}

void BottomSheetFrame::mousePressEvent(QMouseEvent* event) {
    _dragging = event->position().y() < HANDLE_HEIGHT;
}

void BottomSheetFrame::mouseMoveEvent(QMouseEvent* event) {
    if (!_dragging || !parentWidget() || parentWidget()->height() <= 0)
        return;
    const double top = mapToParent(event->position().toPoint()).y();
    setShare(1.0 - top / parentWidget()->height());
}

void BottomSheetFrame::mouseReleaseEvent(QMouseEvent*) {
    _dragging = false;
}

void BottomSheetFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawLine(0, 0, width(), 0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Mid));
    painter.drawRoundedRect(QRectF(width() / 2.0 - 20, 7, 40, 4), 2, 2);
}

} // namespace velmar
