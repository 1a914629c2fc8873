/*
 * Dialog for editing one message's signal values and turning them into a frame. Each text row
 * becomes a label and an edit field, and the row number links it to the message's field of the
 * same index. Two switches change how values are written, the number notation and raw signals;
 * each reads the fields under the old setting before writing them under the new one, then renews
 * validators, length limits and tooltips. Sending stores a command and accepts the dialog, while
 * copying emits texts and rejects it, so the opener can tell the two apart by the command.
 */
#include "cards/ui/transmit_editor.h"

#include "cards/card_jump.h"
#include "cards/card_settings.h"
#include "cards/card_texts.h"
#include "cards/cards_keys.h"
#include "cards/field_encoding.h"
#include "cards/transmit_frame.h"
#include "shell/app_theme.h"
#include "shell/pref_service.h"
#include "shell/regex_validator.h"
#include "shell/ui/formatter_validator.h"
#include "shell/ui/line_icon.h"
#include "shell/ui/show_toast.h"
#include "shell/ui/styled_scroll_view.h"
#include "shell/ui/toggle_switch.h"
#include "shell/ui/tool_tip_delay.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmar {

namespace {

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(15);
    font.setBold(true);
    font.setUnderline(true);
    label->setFont(font);
    return label;
}

// A value in grey: the theme's weak text, a grey that reads on both colour sets.
QLabel* greyValue(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QToolButton* symbolButton(const QString& name, const QString& symbol, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(symbol);
    button->setAutoRaise(true);
    return button;
}

// The copy figure: two overlapping sheets.
QIcon copyIcon(const QColor& colour) {
    return lineIcon(colour, [](QPainter& painter) {
        painter.drawRoundedRect(QRectF(9, 7, 11, 14), 2, 2);
        painter.drawPolyline(QPolygonF{{6, 17}, {4, 17}, {4, 3}, {15, 3}, {15, 5}});
    });
}

} // namespace

// The rows are texts as the cards show them, already in the current notation and raw setting, so
// both flags are read before any field is made. applyNotation comes last, as it works on the
// finished lists of labels and fields.
TransmitEditor::TransmitEditor(const CardMessage& message, const QStringList& rows,
                               const QString& idText, QByteArray received, TimerSource& timers,
                               QWidget* parent)
    : QDialog(parent), _message(message), _idText(idText), _received(std::move(received)),
      _timers(timers), _notationFlag(card_texts::integerHexFlag()),
      _rawSignals(card_settings::flag(cards_keys::RAW_SIGNAL, false)) {
    setObjectName(QStringLiteral("TransmitEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 50);

    auto* controls = new QHBoxLayout;
    auto* back = symbolButton(QStringLiteral("backspace"), QStringLiteral("\u232B"), this);
    back->setToolTip(QStringLiteral("close without sending"));
    connect(back, &QToolButton::clicked, this, &QDialog::reject);
    // The switches say what they switch beside them, not only in their tooltips.
    _rawSwitch = new ToggleSwitch({}, this);
    _rawSwitch->setText(QStringLiteral("RAW SIGNAL"));
    _rawSwitch->setToolTip(QStringLiteral("RAW SIGNAL"));
    // Checked before the signal is connected, so the starting position does not run
    // switchRawSignals. The notation switch below follows the same order.
    _rawSwitch->setChecked(_rawSignals);
    connect(_rawSwitch, &ToggleSwitch::toggled, this, &TransmitEditor::switchRawSignals);
    _notationSwitch = new ToggleSwitch({}, this);
    _notationSwitch->setText(QStringLiteral("integer/HEX"));
    _notationSwitch->setToolTip(QStringLiteral("integer/HEX"));
    _notationSwitch->setChecked(_notationFlag);
    connect(_notationSwitch, &ToggleSwitch::toggled, this, &TransmitEditor::switchNotation);
    auto* copy = symbolButton(QStringLiteral("copy"), QString(), this);
    copy->setIcon(copyIcon(palette().color(QPalette::WindowText)));
    copy->setToolTip(QStringLiteral("copy to Transmit message Card"));
    connect(copy, &QToolButton::clicked, this, &TransmitEditor::copyToTransmitPanel);
    auto* sendButton = symbolButton(QStringLiteral("send"), QStringLiteral("\u27A4"), this);
    const QColor sendColour = sendSymbolColour(QRandomGenerator::global()->generate(), palette());
    sendButton->setStyleSheet(QStringLiteral("color: %1;").arg(sendColour.name()));
    sendButton->setToolTip(QStringLiteral("send to VelmarBox"));
    connect(sendButton, &QToolButton::clicked, this, &TransmitEditor::send);
    // A screen reader says what the symbols do.
    for (QToolButton* symbol : {back, copy, sendButton})
        symbol->setAccessibleName(symbol->toolTip());
    // The order of this list is the order on screen. The casts give the buttons and switches one
    // common pointer type for the loop.
    for (QWidget* control : {static_cast<QWidget*>(back), static_cast<QWidget*>(_rawSwitch),
                             static_cast<QWidget*>(_notationSwitch), static_cast<QWidget*>(copy),
                             static_cast<QWidget*>(sendButton)}) {
        ToolTipDelay::install(control, TOOLTIP_MS, _timers);
        controls->addWidget(control);
        controls->addStretch();
    }
    layout->addLayout(controls);

    layout->addWidget(heading(QStringLiteral("Message Sender:"), this));
    layout->addWidget(
        greyValue(message.hasSender ? message.sender : QStringLiteral("sender "), this));
    layout->addWidget(heading(QStringLiteral("Message Name:"), this));
    layout->addWidget(greyValue(card_texts::messageNamePart(message.header), this));
    layout->addWidget(heading(QStringLiteral("ID:"), this));
    auto* id = greyValue(idText.section(QLatin1Char(':'), 1), this);
    id->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(id);
    layout->addWidget(heading(QStringLiteral("Message Signals:"), this));

    auto* lines = new QWidget;
    auto* grid = new QGridLayout(lines);
    grid->setContentsMargins(0, 0, 16, 0);
    for (int r = 0; r < rows.size(); ++r) {
        // A row is split at its colons: "Speed: 120" gives the label "Speed :" and the field text
        // "120". Anything after a second colon is left out.
        auto* label = new QLabel(rows[r].section(QLatin1Char(':'), 0, 0) + QStringLiteral(" :"));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont font = label->font();
        font.setPixelSize(13);
        label->setFont(font);
        auto* edit = new QLineEdit(rows[r].section(QLatin1Char(':'), 1, 1).trimmed());
        label->setBuddy(edit); // the field's name for a screen reader
        // textEdited comes from the user's typing alone, not from setText. The rewriting in
        // onFieldEdited and in the two switches therefore does not call the check again.
        connect(edit, &QLineEdit::textEdited, this,
                [this, r](const QString& text) { onFieldEdited(r, text); });
        ToolTipDelay::install(label, TOOLTIP_MS, _timers);
        grid->addWidget(label, r, 0);
        grid->addWidget(edit, r, 1);
        _labels.append(label);
        _fields.append(edit);
    }
    // The container was made without a parent and is handed to the scroll view here.
    auto* fields = new StyledScrollView(lines, this);
    // Tab brings each field into sight: the list is no stop of its own.
    fields->scrollArea()->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(fields, 1);
    applyNotation();
}

// The low 24 bits give a random colour and the OR fills the alpha byte: 0x00123456 becomes
// 0xFF123456. The colour then goes through standingOutOf with the palette, as a purely random one
// could vanish against the background.
QColor TransmitEditor::sendSymbolColour(quint32 randomRgb, const QPalette& palette) {
    return ColorUtils::standingOutOf(QColor::fromRgb(randomRgb | 0xFF000000u), palette);
}

Notation TransmitEditor::notation() const {
    return card_texts::notationOf(_notationFlag);
}

// The maximum depends on the notation and the raw setting, so applyNotation must set the tooltips
// again after either changes. A row beyond the message's fields gets an empty tooltip.
QString TransmitEditor::fieldTooltip(int row) const {
    if (row < 0 || row >= _message.fields.size())
        return {};
    const CardField& field = _message.fields[row];
    return QStringLiteral("maximum value is   ") +
           transmit_frame::maximumText(field, notation(), _rawSignals) +
           QStringLiteral(" (start index ") + QString::number(field.cursorBit) +
           QStringLiteral(" ,length ") + QString::number(field.width) + QStringLiteral("bits)");
}

// Must run after the texts have been rewritten, since QLineEdit cuts a text that is longer than a
// newly set limit.
void TransmitEditor::applyNotation() {
    // Values as the cards show them: digits of the notation with a sign, or a decimal fraction.
    const auto rule =
        _notationFlag
            ? std::make_shared<RegexValidator>(QStringLiteral("^-?[0-9a-fA-F]*\\.?[0-9]*$"),
                                               QStringLiteral("Enter Valid Hex Number"))
            : std::make_shared<RegexValidator>(QStringLiteral("^-?[0-9]*\\.?[0-9]*$"),
                                               QStringLiteral("Enter Valid Number"));
    for (int r = 0; r < _fields.size(); ++r) {
        QLineEdit* edit = _fields[r];
        // The new validator is in place before the old one is deleted. On the first run there is
        // no old one, and deleting null does nothing.
        const QValidator* old = edit->validator();
        edit->setValidator(new FormatterValidator(rule, edit));
        delete old;
        // There may be more rows than message fields; the extra ones keep their length limit, as
        // there is no field to derive one from.
        if (r < _message.fields.size())
            edit->setMaxLength(
                transmit_frame::fieldTextLimit(_message.fields[r], notation(), _rawSignals));
        _labels[r]->setToolTip(fieldTooltip(r));
    }
}

// The check returns the text the field should hold and, where needed, a notice for the user.
void TransmitEditor::onFieldEdited(int row, const QString& text) {
    if (row >= _message.fields.size())
        return;
    const transmit_frame::FieldCheck check = transmit_frame::checkField(
        _message.fields[row], _message.dlc, text, notation(), _rawSignals);
    // Written back only when it differs, because setText moves the cursor to the end and would
    // disturb typing in the middle of a value.
    if (check.text != text)
        _fields[row]->setText(check.text);
    if (!check.toast.isEmpty())
        ShowToast::showToast(check.toast, this, ShowToast::defaultSeconds, _timers);
}

// Converts the fields as numbers, not as digits: the text "10" read as decimal is ten, but left
// unchanged it would mean sixteen in hex. The early return also ends the loop that setChecked
// below would start through the toggled signal.
void TransmitEditor::switchNotation(bool integerHex) {
    if (integerHex == _notationFlag)
        return;
    const Notation before = notation();
    _notationFlag = integerHex;
    PrefService::setBool(cards_keys::INTEGER_HEX, integerHex);
    const Notation after = notation();
    for (QLineEdit* edit : std::as_const(_fields)) {
        // Read with the notation from before the switch. A text that is no number becomes a
        // default FieldNumber instead of keeping its old digits.
        const auto value = field_encoding::readNumber(edit->text(), before);
        // The limit of the new notation first, so that the rewritten text is not cut.
        edit->setMaxLength(32767);
        edit->setValidator(nullptr);
        edit->setText(
            field_encoding::writeNumber(value.value_or(field_encoding::FieldNumber{}), after));
    }
    if (_notationSwitch->isChecked() != integerHex)
        _notationSwitch->setChecked(integerHex);
    applyNotation();
}

// Goes through the frame's bytes rather than converting each value: the fields are packed into
// data under the old setting and unpacked under the new one.
void TransmitEditor::switchRawSignals(bool rawSignals) {
    if (rawSignals == _rawSignals)
        return;
    // The fields keep the frame they stand for: they are read as the values they were and
    // written as the cards show that frame now.
    const QByteArray data =
        transmit_frame::buildData(_message, fieldTexts(), notation(), _rawSignals, _received);
    // Changed only after buildData has run; set earlier, the old texts would be packed as if they
    // were already in the new form.
    _rawSignals = rawSignals;
    PrefService::setBool(cards_keys::RAW_SIGNAL, rawSignals);
    const QStringList texts = transmit_frame::fieldTexts(_message, data, notation(), rawSignals);
    for (int r = 0; r < _fields.size(); ++r) {
        // 32767 is QLineEdit's default limit. It lifts the old setting's limit, which could cut
        // the new text; applyNotation sets the proper one afterwards.
        _fields[r]->setMaxLength(32767);
        _fields[r]->setText(texts.value(r));
    }
    if (_rawSwitch->isChecked() != rawSignals)
        _rawSwitch->setChecked(rawSignals);
    applyNotation();
}

// The texts are in row order, which the packing functions need in order to match them with the
// message's fields.
QStringList TransmitEditor::fieldTexts() const {
    QStringList texts;
    for (const QLineEdit* edit : std::as_const(_fields))
        texts.append(edit->text());
    return texts;
}

// With sendFlag false the result is the data alone as upper-case hex, two digits a byte: 0A and FF
// give "0AFF". With true it is the whole command, which also depends on the LIN variant and on the
// stored channel, CHANNEL0 if none is stored.
QString TransmitEditor::buildBisValueToString(bool sendFlag) {
    _notationFlag = card_texts::integerHexFlag();
    if (!sendFlag)
        return QString::fromLatin1(
            transmit_frame::buildData(_message, fieldTexts(), notation(), _rawSignals, _received)
                .toHex()
                .toUpper());
    const bool lin = card_settings::variant() == QLatin1String(cards_keys::LIN_VARIANT);
    return transmit_frame::buildCommand(
        _message, fieldTexts(), notation(), _rawSignals, lin,
        card_settings::text(cards_keys::CAN_CHANNEL, QLatin1String(cards_keys::CHANNEL0)),
        _received);
}

void TransmitEditor::send() {
    // The command must be stored before accept(), which emits finished at once; the opener reads
    // command() in that handler.
    _command = buildBisValueToString(true);
    accept();
}

void TransmitEditor::copyToTransmitPanel() {
    const QString data = buildBisValueToString(false);
    // Emitted while the dialog is still open, with the identifier taken from behind the first
    // colon. The reject() after it leaves the command empty, so a copy is not sent to the port as
    // well.
    emit copiedToTransmitPanel(card_jump::identifierKey(_idText.section(QLatin1Char(':'), 1)),
                               data);
    reject();
}

} // namespace velmar
