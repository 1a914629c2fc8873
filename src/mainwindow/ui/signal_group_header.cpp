/*
 * Shows the title of a group of signal icons with the controls for how many fit on a page. The
 * pages object holds the count: the buttons call it directly and the slider goes through
 * setCount(). Its layoutChanged signal then leads to follow(), which brings title and slider in
 * line. The pages must outlive the header, which keeps a reference to them.
 */
#include "mainwindow/ui/signal_group_header.h"

#include "mainwindow/ui/signal_icon_pages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

namespace velmar {

SignalGroupHeader::SignalGroupHeader(SignalIconPages& pages, QWidget* parent)
    : QWidget(parent), _pages(pages) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    _title = new QLabel(this);
    QFont font = _title->font();
    font.setBold(true);
    _title->setFont(font);
    row->addWidget(_title);
    row->addStretch();

    _zoomOut = new QToolButton(this);
    _zoomOut->setArrowType(Qt::LeftArrow);
    _zoomOut->setToolTip(QStringLiteral("zoom out"));
    _zoomOut->setAccessibleName(_zoomOut->toolTip());
    _zoomOut->setAutoRaise(true);
    connect(_zoomOut, &QToolButton::clicked, &_pages, &SignalIconPages::zoomOut);
    row->addWidget(_zoomOut);

    _slider = new QSlider(Qt::Horizontal, this);
    // Same limits as the pages' state, since a slider clamps any value outside its range.
    _slider->setRange(IconPagesState::MIN_ICONS_PER_PAGE, IconPagesState::MAX_ICONS_PER_PAGE);
    _slider->setSingleStep(IconPagesState::ZOOM_STEP);
    _slider->setPageStep(IconPagesState::ZOOM_STEP);
    _slider->setMaximumWidth(160);
    _slider->setTracking(false); // one relayout when the drag ends
    _slider->setAccessibleName(QStringLiteral("signal icons per page"));
    connect(_slider, &QSlider::valueChanged, this, &SignalGroupHeader::setCount);
    row->addWidget(_slider);

    _zoomIn = new QToolButton(this);
    _zoomIn->setArrowType(Qt::RightArrow);
    _zoomIn->setToolTip(QStringLiteral("zoom in"));
    _zoomIn->setAccessibleName(_zoomIn->toolTip());
    _zoomIn->setAutoRaise(true);
    connect(_zoomIn, &QToolButton::clicked, &_pages, &SignalIconPages::zoomIn);
    row->addWidget(_zoomIn);

    connect(&_pages, &SignalIconPages::layoutChanged, this, &SignalGroupHeader::follow);
    // The signal tells only of later changes, so the first title and count are fetched here.
    follow();
}

QString SignalGroupHeader::title() const {
    return _title->text();
}

void SignalGroupHeader::follow() {
    const IconPagesState& state = _pages.pagesState();
    _title->setText(state.headerTitle());
    // Without the blocker, setValue() would emit valueChanged and lead back into setCount().
    const QSignalBlocker quiet(_slider);
    _slider->setValue(state.iconsPerPage());
}

void SignalGroupHeader::setCount(int count) {
    if (count != _pages.pagesState().iconsPerPage())
        _pages.zoomTo(count);
    // Runs even when no zoom was needed, so the slider ends on the count the pages really hold.
    follow();
}

} // namespace velmar
