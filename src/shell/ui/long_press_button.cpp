#include "shell/ui/long_press_button.h"

#include "shell/ui/accessible_control.h"
#include "shell/ui/elided_text.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTextLayout>

#include <cmath>

namespace velmar {

LongPressButton::LongPressButton(TimerSource& timers, QWidget* parent)
    : QToolButton(parent), _timers(timers) {
    setAutoRaise(true);
    // Whatever clicks the button (a release of the mouse or of Space over it, Enter, a screen
    // reader's press) taps it, but for the release that ends a long press.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!_longPressFired)
            emit tapped();
    });
    AccessibleControl::describe(this, QAccessible::Button,
                                AccessibleControl::Actions::PressAndMenu);
}

namespace {

// Room between the button's edge and its wrapped or elided text.
constexpr int TEXT_PADDING = 4;

// Lines break between words; a word longer than a line (a signal name) breaks where it must.
QTextOption wrapOption() {
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

int wrappedHeight(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    layout.setTextOption(wrapOption());
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += line.height();
    }
    layout.endLayout();
    return int(std::ceil(height));
}

} // namespace

void LongPressButton::setTextFit(TextFit fit) {
    _fit = fit;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(fit == TextFit::Wrap);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

int LongPressButton::heightForWidth(int width) const {
    if (_fit != TextFit::Wrap)
        return QToolButton::heightForWidth(width);
    return wrappedHeight(text(), font(), std::max(1, width - 2 * TEXT_PADDING)) + 2 * TEXT_PADDING;
}

QSize LongPressButton::sizeHint() const {
    if (_fit == TextFit::Elide)
        return {minimumSizeHint().width(), QToolButton::sizeHint().height()};
    return QToolButton::sizeHint();
}

QSize LongPressButton::minimumSizeHint() const {
    switch (_fit) {
    case TextFit::OneLine:
        break;
    case TextFit::Wrap: {
        // As narrow as a short word.
        const int width =
            fontMetrics().horizontalAdvance(QStringLiteral("Wxyz")) + 2 * TEXT_PADDING;
        return {width, heightForWidth(width)};
    }
    case TextFit::Elide: {
        const bool besideIcon = toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
        const int text = elided_text::minimumWidth(fontMetrics());
        const int width = besideIcon ? iconSize().width() + TEXT_PADDING + text
                                     : std::max(iconSize().width(), text);
        return {width + 2 * TEXT_PADDING, QToolButton::sizeHint().height()};
    }
    }
    return QToolButton::minimumSizeHint();
}

int LongPressButton::textRoom() const {
    // The style asks for the text, two blanks beside it and its margins: what the button lacks of
    // that comes off the blanks first, then off the text.
    const QFontMetrics metrics = fontMetrics();
    const int blanks = 2 * metrics.horizontalAdvance(QLatin1Char(' '));
    return width() - QToolButton::sizeHint().width() + metrics.horizontalAdvance(text()) + blanks;
}

bool LongPressButton::isElided() const {
    return _fit == TextFit::Elide && fontMetrics().horizontalAdvance(text()) > textRoom();
}

bool LongPressButton::event(QEvent* event) {
    if (elided_text::showWholeText(this, event, text(), isElided()))
        return true;
    return QToolButton::event(event);
}

void LongPressButton::paintEvent(QPaintEvent* event) {
    if (_fit == TextFit::OneLine) {
        QToolButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    if (_fit == TextFit::Elide) {
        option.text = fontMetrics().elidedText(text(), Qt::ElideRight, textRoom());
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
        return;
    }
    option.text.clear();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(
        QRectF(rect().adjusted(TEXT_PADDING, TEXT_PADDING, -TEXT_PADDING, -TEXT_PADDING)), text(),
        wrapOption());
}

void LongPressButton::startHold() {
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

void LongPressButton::mousePressEvent(QMouseEvent* event) {
    QToolButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        startHold();
}

void LongPressButton::mouseReleaseEvent(QMouseEvent* event) {
    // The base class clicks, and so taps, when the release lies over the button.
    QToolButton::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    _held = false;
    _longPressFired = false;
    ++_pressSerial;
}

void LongPressButton::keyPressEvent(QKeyEvent* event) {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        if (!event->isAutoRepeat())
            click();
        return;
    }
    QToolButton::keyPressEvent(event);
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && isDown())
        startHold();
}

void LongPressButton::keyReleaseEvent(QKeyEvent* event) {
    // As for the mouse: the base class clicks on the release of Space.
    QToolButton::keyReleaseEvent(event);
    if (event->key() != Qt::Key_Space || event->isAutoRepeat() || !_held)
        return;
    _held = false;
    _longPressFired = false;
    ++_pressSerial;
}

void LongPressButton::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() != QContextMenuEvent::Keyboard) {
        QToolButton::contextMenuEvent(event);
        return;
    }
    event->accept();
    emit longPressed();
}

} // namespace velmar
