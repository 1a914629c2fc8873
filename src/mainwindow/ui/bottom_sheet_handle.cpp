#include "mainwindow/ui/bottom_sheet_handle.h"

#include "shell/app_theme.h"
#include "shell/ui/keyboard_focus_ring.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace velmar {

namespace {

constexpr int GRAB_BAR_WIDTH = 40;
constexpr int GRAB_BAR_HEIGHT = 4;
constexpr int TITLE_PIXELS = 13;
constexpr int ARROW_WIDTH = 10;
constexpr int ARROW_GAP = 6;

} // namespace

BottomSheetHandle::BottomSheetHandle(QString title, QWidget* parent)
    : QWidget(parent), _title(std::move(title)) {
    setObjectName(QStringLiteral("bottomSheetHandle"));
    setAccessibleName(_title);
    setFocusPolicy(Qt::StrongFocus);
    // A ring around the bar would lie half over the sheet's content, and a click's focus, which
    // the ring leaves unmarked, also takes Enter and Space: the bar marks its focus itself.
    KeyboardFocusRing::leaveToItsOwnMark(this);
    setFixedHeight(HEIGHT);
    QFont titleFont = font();
    titleFont.setPixelSize(TITLE_PIXELS);
    titleFont.setBold(true);
    setFont(titleFont);
}

void BottomSheetHandle::setOpen(bool open) {
    if (open == _open)
        return;
    _open = open;
    update();
}

QSize BottomSheetHandle::sizeHint() const {
    return {fontMetrics().horizontalAdvance(_title) + ARROW_WIDTH + ARROW_GAP, HEIGHT};
}

void BottomSheetHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    _pressed = true;
    _dragging = false;
    _pressedAt = event->globalPosition().toPoint();
}

void BottomSheetHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!_pressed)
        return;
    const QPoint at = event->globalPosition().toPoint();
    if (!_dragging && (at - _pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
        _dragging = true;
        emit dragStarted();
    }
    if (_dragging)
        emit dragged(at.y() - _pressedAt.y());
}

void BottomSheetHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !_pressed)
        return QWidget::mouseReleaseEvent(event);
    const bool click = !_dragging;
    _pressed = false;
    _dragging = false;
    if (click)
        emit toggleRequested();
}

void BottomSheetHandle::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit toggleRequested();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // A drag of the top edge by a step.
        emit dragStarted();
        emit dragged(event->key() == Qt::Key_Up ? -KEY_STEP : KEY_STEP);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void BottomSheetHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette().color(QPalette::WindowText);
    // The line and the grab bar in the weak text's grey, which stands out of the window.
    const QColor weak =
        ColorUtils::standingOutOf(palette().color(QPalette::PlaceholderText), palette());
    painter.setPen(QPen(weak, 1));
    painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(weak);
    painter.drawRoundedRect(
        QRectF((width() - GRAB_BAR_WIDTH) / 2.0, 4, GRAB_BAR_WIDTH, GRAB_BAR_HEIGHT),
        GRAB_BAR_HEIGHT / 2.0, GRAB_BAR_HEIGHT / 2.0);

    // Below the bar, centred: the arrow, then the title.
    const QRect line(0, 4 + GRAB_BAR_HEIGHT, width(), height() - 4 - GRAB_BAR_HEIGHT);
    const int titleWidth = fontMetrics().horizontalAdvance(_title);
    const int left = (width() - titleWidth - ARROW_WIDTH - ARROW_GAP) / 2;
    const double middle = line.center().y() + 0.5;
    const double rise = _open ? 2.5 : -2.5; // the tip's height over the arrow's feet
    QPainterPath arrow;
    arrow.moveTo(left, middle - rise);
    arrow.lineTo(left + ARROW_WIDTH / 2.0, middle + rise);
    arrow.lineTo(left + ARROW_WIDTH, middle - rise);
    painter.setPen(QPen(text, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arrow);
    painter.drawText(QRect(left + ARROW_WIDTH + ARROW_GAP, line.top(), titleWidth, line.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, _title);

    if (hasFocus()) {
        // Along the bar's own edges: it spans its sheet, which leaves no room around it.
        painter.setPen(QPen(FocusMark::colour(palette()), KeyboardFocusRing::WIDTH));
        const qreal inset = KeyboardFocusRing::WIDTH / 2.0;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 2, 2);
    }
}

} // namespace velmar
