/*
 * Draws one message as a rounded card and turns clicks and keys into tapped() and doubleTapped().
 * setContent() compares new content with the last and passes only what differs to the labels and
 * to the rows, which paint themselves inside a scroll view. showMessage() gives the card another
 * message but leaves the old rows and bottom texts standing, so setContent() has to follow. A
 * mouse tap waits for the double click interval; a later tap or a change of message raises a
 * serial number and so voids it.
 */
#include "cards/ui/message_card_widget.h"

#include "cards/card_texts.h"
#include "shell/ui/accessible_control.h"
#include "shell/ui/styled_scroll_view.h"
#include "shell/ui/styled_scrollbar.h"
#include "shell/ui/tool_tip_delay.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace velmar {

namespace {

constexpr int CARD_MARGIN = 5;
constexpr int ROW_INDENT = 8;
const QColor GREY(0xFF9E9E9E);

// The grey of the card's symbols and bottom texts: the theme's weak text, which reads on both
// colour sets (the rows keep their status colours).
QLabel* greyLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

// The message is kept by pointer and not copied: it has to live as long as the widget shows it, or
// until setMessage() names another.
CardRowsWidget::CardRowsWidget(const CardMessage& message, QWidget* parent)
    : QWidget(parent), _message(&message) {
    QFont font = this->font();
    font.setPixelSize(13);
    setFont(font);
}

void CardRowsWidget::setRows(const QStringList& rows, int status) {
    const bool resized = rows.size() != _rows.size();
    _rows = rows;
    _status = status;
    if (resized) {
        // The height depends on the number of rows alone, 5 rows giving 200 pixels, so new texts
        // for as many rows need a repaint but no new layout.
        setFixedHeight(int(_rows.size()) * ROW_HEIGHT);
        updateGeometry();
    }
    update();
}

QSize CardRowsWidget::sizeHint() const {
    return {200, int(_rows.size()) * ROW_HEIGHT};
}

QString CardRowsWidget::tooltipOfRow(int row) const {
    if (row < 0 || row >= _message->fields.size())
        return {};
    const CardField& field = _message->fields[row];
    return card_texts::rowTooltip(field.cursorBit, field.width, card_texts::cardNotation());
}

QString CardRowsWidget::shownRow(int row) const {
    // The card's scrollbar lies over the rows' right edge.
    return fontMetrics().elidedText(_rows.value(row), Qt::ElideMiddle,
                                    width() - ROW_INDENT - StyledScrollbar::barWidth);
}

void CardRowsWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setPen(card_texts::statusColour(_status));
    // Only the rows the exposed rectangle touches are drawn: from y 50 to 130 that is rows 1 to 3.
    // Without rows, last is -1 and the loop does not run.
    const int first = std::max(0, event->rect().top() / ROW_HEIGHT);
    const int last = std::min(int(_rows.size()) - 1, event->rect().bottom() / ROW_HEIGHT);
    for (int r = first; r <= last; ++r)
        painter.drawText(QRect(ROW_INDENT, r * ROW_HEIGHT, width() - ROW_INDENT, ROW_HEIGHT),
                         Qt::AlignLeft | Qt::AlignVCenter, shownRow(r));
}

MessageCardWidget::MessageCardWidget(const CardMessage& message, int index, TimerSource& timers,
                                     QWidget* parent)
    : QFrame(parent), _index(index), _timers(timers) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);

    auto* headingRow = new QHBoxLayout;
    headingRow->setContentsMargins(8, 8, 8, 8);
    headingRow->setSpacing(8);
    auto* messageSymbol = greyLabel(this);
    messageSymbol->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(16));
    _heading = new QLabel(card_texts::cardHeading(message.header), this);
    QFont headingFont = _heading->font();
    headingFont.setPixelSize(13);
    headingFont.setBold(true);
    headingFont.setUnderline(true);
    _heading->setFont(headingFont);
    auto* dots = greyLabel(this);
    dots->setText(QStringLiteral("\u22EE"));
    // Bold and larger: the plain glyph's dots are too fine for their grey to show.
    QFont dotsFont = dots->font();
    dotsFont.setPixelSize(18);
    dotsFont.setBold(true);
    dots->setFont(dotsFont);
    headingRow->addWidget(messageSymbol);
    headingRow->addWidget(_heading, 1);
    headingRow->addWidget(dots);
    layout->addLayout(headingRow);

    _rows = new CardRowsWidget(message);
    // Rows have one height, so the division finds the row under the pointer: y 85 is row 2. Past
    // the last field tooltipOfRow() gives an empty text.
    ToolTipDelay::install(_rows, ROW_TOOLTIP_MS, timers, [rows = _rows](QPoint at) {
        return rows->tooltipOfRow(at.y() / CardRowsWidget::ROW_HEIGHT);
    });
    _scroll = new StyledScrollView(_rows, this);
    // The card takes the keys that scroll its rows: the view inside is no stop of its own.
    _scroll->scrollArea()->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(_scroll, 1);

    auto* bottomRow = new QHBoxLayout;
    bottomRow->setContentsMargins(8, 4, 8, 8);
    _counter = greyLabel(this);
    _dlc = greyLabel(this);
    _cycle = greyLabel(this);
    bottomRow->addWidget(_counter);
    bottomRow->addStretch();
    bottomRow->addWidget(_dlc);
    bottomRow->addStretch();
    bottomRow->addWidget(_cycle);
    layout->addLayout(bottomRow);

    // The keyboard reaches the card, not a click: a click's focus would go with a card that a
    // drag takes out of sight.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleDescription(QStringLiteral("opens its transmit editor"));
    AccessibleControl::describe(this, QAccessible::Button, AccessibleControl::Actions::Press);
}

void MessageCardWidget::showMessage(const CardMessage& message, int index) {
    _index = index;
    ++_tapSerial; // a tap of the mouse still waiting was one on the former message
    _heading->setText(card_texts::cardHeading(message.header));
    // _content stays that of the former message, because the labels and rows still show it; the
    // next setContent() finds from it what has to change.
    _rows->setMessage(message);
}

QScrollBar* MessageCardWidget::rowController() const {
    return _scroll->controller();
}

QString MessageCardWidget::heroTag(int index) {
    return QStringLiteral("Tasks") + QString::number(index);
}

QString MessageCardWidget::headingText() const {
    return _heading->text();
}

bool MessageCardWidget::setContent(const CardContent& content) {
    if (content == _content)
        return false;
    if (content.rows != _content.rows || content.status != _content.status)
        _rows->setRows(content.rows, content.status);
    if (content.counterText != _content.counterText)
        _counter->setText(content.counterText);
    if (content.dlcText != _content.dlcText)
        _dlc->setText(content.dlcText);
    if (content.cycleText != _content.cycleText)
        _cycle->setText(content.cycleText);
    // Stored last, since the comparisons above need the former content. The count rises once a
    // call, however many parts changed.
    _content = content;
    ++_repaintRequests;
    return true;
}

QRect MessageCardWidget::cardRect() const {
    const QRect inner = rect().adjusted(CARD_MARGIN, CARD_MARGIN, -CARD_MARGIN, -CARD_MARGIN);
    const QWidget* top = window();
    // In a window 800 wide the limit is 700. A card widget as wide as the window has 790 inside
    // its margins, so the card is drawn from x 5 + 45 = 50, 700 wide.
    const int widest = top ? top->width() * 7 / 8 : inner.width();
    if (inner.width() <= widest)
        return inner;
    return QRect(inner.left() + (inner.width() - widest) / 2, inner.top(), widest, inner.height());
}

void MessageCardWidget::resizeEvent(QResizeEvent* event) {
    const QRect card = cardRect();
    // Keeps the contents 2 pixels inside the drawn card on each side. QRect::right() names the
    // last pixel within, hence the + 1: a card from 50 to 749 in a width of 800 gives margins of
    // 52 left and right.
    layout()->setContentsMargins(card.left() + 2, card.top() + 2, width() - card.right() + 1,
                                 height() - card.bottom() + 1);
    QFrame::resizeEvent(event);
}

void MessageCardWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(GREY, 1));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(QRectF(cardRect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void MessageCardWidget::mousePressEvent(QMouseEvent* event) {
    // QWidget would ignore the press and let it go on to the parent; accepting it makes the card
    // receive the release that completes a tap.
    event->accept();
}

void MessageCardWidget::mouseReleaseEvent(QMouseEvent* event) {
    // A double click arrives as press, release, double click, release; this last release belongs
    // to the double tap and must not start a tap.
    if (_afterDoubleTap) {
        _afterDoubleTap = false;
        return;
    }
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // The first release takes, say, serial 1 and waits. A double click raises the serial to 2, so
    // the timer finds 1 no longer current and reports nothing.
    const int serial = ++_tapSerial;
    _timers.singleShot(std::chrono::milliseconds(QApplication::doubleClickInterval()), this,
                       [this, serial] {
                           if (serial == _tapSerial)
                               emit tapped(_index);
                       });
}

void MessageCardWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    ++_tapSerial; // the tap of the first click is not a tap of its own
    _afterDoubleTap = true;
    emit doubleTapped(_index);
}

void MessageCardWidget::keyPressEvent(QKeyEvent* event) {
    // The keypad's own modifier is let through, so that its Enter and arrows work too; with Shift,
    // Ctrl or Alt held the key counts as Key_unknown and goes to the base class.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    QScrollBar* rows = rowController();
    switch (plain ? event->key() : Qt::Key_unknown) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A key held down reports once; its repeats are still accepted, so they do not reach the
        // parent.
        if (!event->isAutoRepeat()) {
            ++_tapSerial; // a pending tap of the mouse is this one
            emit tapped(_index);
        }
        break;
    case Qt::Key_Home:
        if (!event->isAutoRepeat()) {
            ++_tapSerial;
            emit doubleTapped(_index);
        }
        break;
    case Qt::Key_Up:
        // setValue() clamps to the bar's range, so the steps here and below need no bounds of
        // their own.
        rows->setValue(rows->value() - CardRowsWidget::ROW_HEIGHT);
        break;
    case Qt::Key_Down:
        rows->setValue(rows->value() + CardRowsWidget::ROW_HEIGHT);
        break;
    case Qt::Key_PageUp:
        rows->setValue(rows->value() - rows->pageStep());
        break;
    case Qt::Key_PageDown:
        rows->setValue(rows->value() + rows->pageStep());
        break;
    default:
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace velmar
