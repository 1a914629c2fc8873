#include "shell/ui/long_press_button.h"

#include <QMouseEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace velmar {

LongPressButton::LongPressButton(TimerSource& timers, QWidget* parent)
    : QToolButton(parent), _timers(timers) {
    setAutoRaise(true);
}

namespace {

// Room between the button's edge and its wrapped text.
constexpr int TEXT_PADDING = 4;
constexpr int WRAP_FLAGS = Qt::AlignCenter | Qt::TextWordWrap;

} // namespace

void LongPressButton::setWrapsText(bool wraps) {
    _wrapsText = wraps;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wraps);
    setSizePolicy(policy);
    updateGeometry();
}

int LongPressButton::heightForWidth(int width) const {
    if (!_wrapsText)
        return QToolButton::heightForWidth(width);
    const QRect room(0, 0, std::max(1, width - 2 * TEXT_PADDING), QWIDGETSIZE_MAX);
    return fontMetrics().boundingRect(room, WRAP_FLAGS, text()).height() + 2 * TEXT_PADDING;
}

QSize LongPressButton::minimumSizeHint() const {
    if (!_wrapsText)
        return QToolButton::minimumSizeHint();
    // As narrow as a short word.
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("Wxyz")) + 2 * TEXT_PADDING;
    return {width, heightForWidth(width)};
}

void LongPressButton::paintEvent(QPaintEvent* event) {
    if (!_wrapsText) {
        QToolButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(rect().adjusted(TEXT_PADDING, TEXT_PADDING, -TEXT_PADDING, -TEXT_PADDING),
                     WRAP_FLAGS, text());
}

void LongPressButton::mousePressEvent(QMouseEvent* event) {
    QToolButton::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    _held = true;
    _longPressFired = false;
    const int serial = ++_pressSerial;
    _timers.singleShot(std::chrono::milliseconds(LONG_PRESS_MS), this, [this, serial] {
        if (serial != _pressSerial || !_held)
            return;
        _longPressFired = true;
        emit longPressed();
    });
}

void LongPressButton::mouseReleaseEvent(QMouseEvent* event) {
    QToolButton::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !_held)
        return;
    _held = false;
    ++_pressSerial;
    if (!_longPressFired && rect().contains(event->position().toPoint()))
        emit tapped();
}

} // namespace velmar
