#include "mainwindow/ui/bottom_sheet_frame.h"

#include "mainwindow/main_page_split.h"
#include "mainwindow/ui/bottom_sheet_handle.h"

#include <QVBoxLayout>

#include <algorithm>

namespace velmar {

BottomSheetFrame::BottomSheetFrame(QWidget* parent)
    : QWidget(parent), _column(new QVBoxLayout(this)),
      _handle(new BottomSheetHandle(QStringLiteral("Data Trace"), this)),
      _share(MainPageSplit::SHEET_MIN_SHARE) {
    setObjectName(QStringLiteral("bottomSheet"));
    setAutoFillBackground(true);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    _column->addWidget(_handle);
    connect(_handle, &BottomSheetHandle::toggleRequested, this, &BottomSheetFrame::toggle);
    connect(_handle, &BottomSheetHandle::dragStarted, this, [this] { _topAtDragStart = y(); });
    connect(_handle, &BottomSheetHandle::dragged, this, [this](int dy) {
        if (!parentWidget() || parentWidget()->height() <= 0)
            return;
        // The sheet's top edge moves with the pointer.
        setShare(1.0 - double(_topAtDragStart + dy) / parentWidget()->height());
    });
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
    _handle->setOpen(!isSmallest());
    place();
}

void BottomSheetFrame::toggle() {
    setShare(isSmallest() ? 1.0 : MainPageSplit::SHEET_MIN_SHARE);
}

bool BottomSheetFrame::isSmallest() const {
    return _share <= MainPageSplit::SHEET_MIN_SHARE;
}

void BottomSheetFrame::place() {
    if (!parentWidget())
        return;
    const QRect area = parentWidget()->rect();
    const int height =
        std::max(BottomSheetHandle::HEIGHT, static_cast<int>(area.height() * _share + 0.5));
    setGeometry(0, area.height() - height, area.width(), height);
    raise();
}

} // namespace velmar
