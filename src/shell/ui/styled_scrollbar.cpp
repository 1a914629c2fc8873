/*
 * Draws a thumb from the controller's value and range and turns mouse movement back into
 * controller values. A press notes where the pointer went down, a move of at least tapSlop from
 * there starts a drag, and a release without a drag counts as a tap. A changed value comes back
 * through the controller's signals, which repaint the thumb. Once the controller is destroyed, its
 * QPointer is null and the geometry falls back to offset and range 0.
 */
#include "shell/ui/styled_scrollbar.h"

#include "shell/app_theme.h"
#include "shell/theme_settings.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace velmar {

namespace {

// Movement below this many pixels between press and release is a tap, not a drag.
constexpr double tapSlop = 2;

} // namespace

StyledScrollbar::StyledScrollbar(QScrollBar* controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
    // Hovering needs move events while no button is down.
    setMouseTracking(true);
    connect(controller, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    connect(controller, &QScrollBar::rangeChanged, this, qOverload<>(&QWidget::update));
}

ScrollbarMetrics StyledScrollbar::metrics() const {
    return ScrollbarMetrics{.maxExtent = _controller ? double(_controller->maximum()) : 0.0,
                            .viewExtent = double(height())};
}

QRectF StyledScrollbar::thumbRect() const {
    const ScrollbarMetrics geometry = metrics();
    const double offset = _controller ? _controller->value() : 0;
    return QRectF(0, geometry.thumbStart(offset), barWidth, geometry.thumbLength());
}

QColor StyledScrollbar::thumbColour() const {
    const AppTheme theme =
        AppTheme::fromType(ThemeSettings::typeFor(ThemeSettings::currentThemeName()));
    QColor colour = theme.greyWeak;
    const double opacity = theme.isDark ? 0.2 : 1.0;
    // At rest the dark set gives 0.2 * 0.85 = 0.17, the light one 0.85.
    colour.setAlphaF(opacity * (_hovered ? 1.0 : 0.85));
    return colour;
}

QSize StyledScrollbar::sizeHint() const {
    return QSize(barWidth, 100);
}

void StyledScrollbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath thumb;
    thumb.addRoundedRect(thumbRect(), thumbRadius, thumbRadius);
    painter.fillPath(thumb, thumbColour());
}

void StyledScrollbar::mousePressEvent(QMouseEvent* event) {
    _pressY = event->position().y();
    _dragging = false;
}

void StyledScrollbar::mouseMoveEvent(QMouseEvent* event) {
    const double y = event->position().y();
    setHovered(thumbRect().contains(event->position()));
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (!_dragging && std::abs(y - _pressY) < tapSlop)
        return;
    if (!_dragging && _controller)
        _dragOffset = _controller->value();
    // The first step of a drag counts from the press, so the slop is not lost: pressed at 10, a
    // move to 11 is ignored and one to 13 scrolls for all 3 pixels.
    const double from = _dragging ? _lastPointerY : _pressY;
    _dragging = true;
    // Kept as a real number during the drag, so that many small moves do not add up rounding.
    _dragOffset = metrics().scrolledBy(_dragOffset, y - from);
    if (_controller)
        _controller->setValue(qRound(_dragOffset));
    _lastPointerY = y;
}

void StyledScrollbar::mouseReleaseEvent(QMouseEvent* event) {
    // The moves have already scrolled, so the release of a drag adds nothing.
    if (_dragging) {
        _dragging = false;
        return;
    }
    // A tap measures from where the last drag or tap ended, at first from 0: after 30, a tap at 50
    // counts as 20.
    const double y = event->position().y();
    if (_controller)
        _controller->setValue(
            qRound(metrics().scrolledBy(_controller->value(), y - _lastPointerY)));
    _lastPointerY = y;
}

void StyledScrollbar::leaveEvent(QEvent*) {
    setHovered(false);
}

void StyledScrollbar::setHovered(bool hovered) {
    if (hovered == _hovered)
        return;
    _hovered = hovered;
    update();
}

} // namespace velmar
