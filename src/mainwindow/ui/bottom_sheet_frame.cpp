#include "mainwindow/ui/bottom_sheet_frame.h"

#include "mainwindow/main_page_split.h"
#include "mainwindow/ui/bottom_sheet_handle.h"
#include "shell/ui/keyboard_cover.h"
#include "shell/ui/scroll_controller.h"
#include "shell/ui/snack_bar.h"
#include "shell/ui/styled_scroll_view.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QStyleHints>
#include <QVBoxLayout>

#include <algorithm>

namespace velmar {

BottomSheetFrame::BottomSheetFrame(QWidget* parent)
    : QWidget(parent), _column(new QVBoxLayout(this)),
      _handle(new BottomSheetHandle(QStringLiteral("Data Trace"), this)),
      _cover(new KeyboardCover(this)), _share(MainPageSplit::SHEET_MIN_SHARE) {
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

BottomSheetFrame::~BottomSheetFrame() {
    if (_watchingFocus)
        qApp->removeEventFilter(this);
}

void BottomSheetFrame::setContent(QWidget* content) {
    _content = content;
    _column->addWidget(content);
    content->show();
    updateFocusWatch();
}

QWidget* BottomSheetFrame::takeContent() {
    QWidget* content = _content;
    if (content)
        _column->removeWidget(content);
    _content = nullptr;
    updateFocusWatch();
    return content;
}

void BottomSheetFrame::setShare(double share) {
    _share = std::clamp(share, MainPageSplit::SHEET_MIN_SHARE, 1.0);
    // A sheet no higher than the smallest one is the smallest one.
    if (parentWidget() && _share * parentWidget()->height() <= smallestHeight())
        _share = MainPageSplit::SHEET_MIN_SHARE;
    // The smallest sheet shows the top of its content, wherever Tab scrolled it in the open one.
    if (auto* view = qobject_cast<StyledScrollView*>(_content); view && isSmallest())
        view->controller()->jumpTo(0);
    _handle->setOpen(!isSmallest());
    updateFocusWatch();
    place();
}

void BottomSheetFrame::toggle() {
    setShare(isSmallest() ? 1.0 : MainPageSplit::SHEET_MIN_SHARE);
}

bool BottomSheetFrame::isSmallest() const {
    return _share <= MainPageSplit::SHEET_MIN_SHARE;
}

bool BottomSheetFrame::holdsInContent(const QWidget* widget) const {
    return _content && widget && (widget == _content || _content->isAncestorOf(widget));
}

bool BottomSheetFrame::hides(const QWidget* widget) const {
    if (!_watchingFocus || !holdsInContent(widget))
        return false;
    if (qobject_cast<const QAbstractScrollArea*>(widget))
        return true;
    // The part of the widget that every parent up to the sheet leaves in sight.
    QRect inSight = widget->rect();
    for (const QWidget* at = widget; at != this; at = at->parentWidget()) {
        inSight.translate(at->pos());
        inSight &= at->parentWidget()->rect();
    }
    return inSight.isEmpty() || inSight.height() * 2 < widget->height() ||
           inSight.width() * 2 < widget->width();
}

void BottomSheetFrame::updateFocusWatch() {
    const bool closed = _content && isSmallest();
    if (closed == _watchingFocus)
        return;
    _watchingFocus = closed;
    // Focus changes reach only the widget that takes the focus: the application's filter sees
    // those of every widget the content holds, also of those it makes later.
    if (!closed) {
        qApp->removeEventFilter(this);
        return;
    }
    qApp->installEventFilter(this);
    moveFocusOffHiddenControl();
}

void BottomSheetFrame::moveFocusOffHiddenControl() {
    if (hides(QApplication::focusWidget()))
        _handle->setFocus(Qt::OtherFocusReason);
}

bool BottomSheetFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusIn || !watched->isWidgetType() ||
        !hides(static_cast<QWidget*>(watched)))
        return QWidget::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    switch (reason) {
    case Qt::MouseFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        return false; // what the user clicked, or the focus given back as it was
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
        if (QWidget* next = nextInSight(widget, reason == Qt::TabFocusReason)) {
            next->setFocus(reason);
            break;
        }
        [[fallthrough]];
    default:
        _handle->setFocus(reason);
        break;
    }
    // The focus has moved on before the widget heard that it came. Its parents still name it as
    // their focused child: a scroll area among them would scroll it into sight after a Tab.
    widget->clearFocus();
    return true;
}

QWidget* BottomSheetFrame::nextInSight(QWidget* from, bool forward) const {
    for (QWidget* candidate = forward ? from->nextInFocusChain() : from->previousInFocusChain();
         candidate && candidate != from;
         candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain()) {
        if (!hides(candidate) && candidate->window() == from->window() && candidate->isVisible() &&
            candidate->isEnabled() && (candidate->focusPolicy() & Qt::TabFocus))
            return candidate;
    }
    return nullptr;
}

bool BottomSheetFrame::isTabStop(const QWidget* widget) const {
    // As Qt's own Tab: buttons too only where the platform's Tab reaches every control.
    const Qt::FocusPolicy tabFocus =
        QGuiApplication::styleHints()->tabFocusBehavior() == Qt::TabFocusAllControls
            ? Qt::TabFocus
            : Qt::StrongFocus;
    return widget->window() == window() && widget->isVisible() && widget->isEnabled() &&
           !widget->focusProxy() && (widget->focusPolicy() & tabFocus) == tabFocus;
}

QWidget* BottomSheetFrame::chainStopOutsideContent(QWidget* from, bool forward) const {
    for (QWidget* candidate = forward ? from->nextInFocusChain() : from->previousInFocusChain();
         candidate && candidate != from;
         candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain())
        if (!holdsInContent(candidate) && isTabStop(candidate))
            return candidate;
    return nullptr;
}

QList<QWidget*> BottomSheetFrame::contentStopsInSight() const {
    QList<QWidget*> stops;
    for (QWidget* candidate = _handle->nextInFocusChain(); candidate && candidate != _handle;
         candidate = candidate->nextInFocusChain())
        if (holdsInContent(candidate) && !hides(candidate) && isTabStop(candidate))
            stops.append(candidate);
    return stops;
}

QWidget* BottomSheetFrame::nextTabStop(QWidget* from, bool forward) const {
    if (!_watchingFocus || !isVisible() || !from || from->window() != window())
        return nullptr;
    // The handle and the controls the sheet shows are one group in the order, at the handle's
    // place; the window's other controls keep their order around it.
    QList<QWidget*> group = contentStopsInSight();
    group.prepend(_handle);
    if (from == _handle || holdsInContent(from)) {
        const qsizetype at = std::max<qsizetype>(group.indexOf(from), 0);
        if (forward && at + 1 < group.size())
            return group[at + 1];
        if (!forward && at > 0)
            return group[at - 1];
        QWidget* outside = chainStopOutsideContent(_handle, forward);
        return outside ? outside : _handle;
    }
    QWidget* outside = chainStopOutsideContent(from, forward);
    // Shift+Tab comes to the group at its end.
    return !forward && outside == _handle ? group.last() : outside;
}

int BottomSheetFrame::smallestHeight() const {
    // A share of the parent's height without the banners at the window's top: they take their
    // room from the main column above the sheet, not from the bar and the switches the smallest
    // sheet shows.
    const int parentHeight = parentWidget()->height();
    const int withoutBanners = parentHeight + SnackBar::roomAtTop(window());
    return std::min(
        parentHeight,
        std::max(BottomSheetHandle::HEIGHT,
                 static_cast<int>(withoutBanners * MainPageSplit::SHEET_MIN_SHARE + 0.5)));
}

bool BottomSheetFrame::coversParent() const {
    return !isHidden() && parentWidget() && y() <= 0;
}

void BottomSheetFrame::keepRoomInParent() {
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    QMargins margins = parent->contentsMargins();
    // Under a sheet that covers it all the parent's layout stays as it was for the smallest one,
    // which the sheet goes back to.
    margins.setBottom(isHidden() ? 0 : coversParent() ? smallestHeight() : height());
    parent->setContentsMargins(margins);
}

bool BottomSheetFrame::event(QEvent* event) {
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        keepRoomInParent();
    // Shown, the sheet covers by the place it is given next, not by its place while hidden.
    if (event->type() == QEvent::HideToParent)
        _cover->setCovering(false);
    return QWidget::event(event);
}

void BottomSheetFrame::place() {
    if (!parentWidget())
        return;
    const QRect area = parentWidget()->rect();
    const int height = std::max(
        smallestHeight(), std::min(area.height(), static_cast<int>(area.height() * _share + 0.5)));
    setGeometry(0, area.height() - height, area.width(), height);
    raise();
    keepRoomInParent();
    _cover->setCovering(coversParent());
    // A smaller window may have hidden the control that has the focus.
    moveFocusOffHiddenControl();
}

} // namespace velmar
