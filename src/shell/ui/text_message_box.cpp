#include "shell/ui/text_message_box.h"

#include "shell/ui/dialog_title_room.h"
#include "shell/window_size.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include <algorithm>

namespace velmar {

namespace {

// The style's picture for `icon`, at the size a message box shows it; none for NoIcon.
QPixmap iconPicture(QMessageBox::Icon icon, const QWidget& box) {
    QStyle::StandardPixmap picture = QStyle::SP_MessageBoxInformation;
    switch (icon) {
    case QMessageBox::NoIcon:
        return {};
    case QMessageBox::Information:
        break;
    case QMessageBox::Warning:
        picture = QStyle::SP_MessageBoxWarning;
        break;
    case QMessageBox::Critical:
        picture = QStyle::SP_MessageBoxCritical;
        break;
    case QMessageBox::Question:
        picture = QStyle::SP_MessageBoxQuestion;
        break;
    }
    const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    return box.style()->standardIcon(picture, nullptr, &box).pixmap(size, size);
}

} // namespace

TextMessageBox::TextMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                               QWidget* parent)
    : QDialog(parent), _icon(icon), _text(new QLabel(text)), _area(new QScrollArea(this)) {
    setWindowTitle(title);
    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(iconPicture(icon, *this));
    _text->setObjectName(QStringLiteral("messageText"));
    _text->setTextFormat(Qt::PlainText);
    _text->setWordWrap(true);
    _text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    _text->setTextInteractionFlags(Qt::TextInteractionFlags(
        style()->styleHint(QStyle::SH_MessageBox_TextInteractionFlags, nullptr, this)));
    _area->setWidget(_text);
    _area->setWidgetResizable(true);
    _area->setFrameShape(QFrame::NoFrame);
    _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setCenterButtons(
        style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, this));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Enter and Space take the "OK" at once, as in any message box.
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    ok->setFocus();
    auto* grid = new QGridLayout(this);
    grid->addWidget(iconLabel, 0, 0, Qt::AlignTop);
    grid->addWidget(_area, 0, 1);
    grid->addWidget(buttons, 1, 0, 1, 2);

    const QWidget* window = parent ? parent->window() : nullptr;
    QSize room = window ? window->size() : screen()->availableGeometry().size();
    // Placed over its parent's window, the box's title bar lies within that window too.
    room.rheight() -= WindowSize::FRAME_ALLOWANCE;
    fitText(room);
}

QString TextMessageBox::text() const {
    return _text->text();
}

void TextMessageBox::fitText(QSize room) {
    ensurePolished(); // the style's font, margins and spacing
    // The box's least size around a text of `text` size, as its layout lays it out: margins, the
    // icon, spacing and the button row.
    const auto boxAround = [this](QSize text) {
        _area->setFixedSize(text);
        return layout()->totalMinimumSize();
    };
    const int besideText = boxAround({room.width(), 0}).width() - room.width();
    // The text's longest line, as the label lays it out.
    _text->setWordWrap(false);
    const int longestLine = _text->sizeHint().width();
    _text->setWordWrap(true);
    int textWidth = std::max(1, std::min(longestLine, room.width() - besideText));
    // A box widened for its buttons or its title gives the width to its text.
    textWidth = std::max({textWidth, boxAround({textWidth, 0}).width() - besideText,
                          DialogTitleRoom::widthFor(this) - besideText});
    int textHeight = _text->heightForWidth(textWidth);
    const int aboveAndBelow = boxAround({textWidth, room.height()}).height() - room.height();
    // Higher than the room: the text scrolls, beside a scroll bar that takes its width from the
    // text. Otherwise no scroll bar takes any.
    const bool scrolls = aboveAndBelow + textHeight > room.height();
    if (scrolls)
        textHeight = std::max(_text->fontMetrics().lineSpacing(), room.height() - aboveAndBelow);
    _area->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // The keyboard scrolls a text that scrolls; one that does not is no stop of Tab.
    _area->setFocusPolicy(scrolls ? Qt::TabFocus : Qt::NoFocus);
    setFixedSize(boxAround({textWidth, textHeight}));
}

} // namespace velmar
