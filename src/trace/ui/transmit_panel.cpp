/*
 * Collects what the user types into a text model and turns it into commands for the box. Each edit
 * of a field is copied into the model through textChanged, and send() builds the command from the
 * model, not from the fields. Both kinds of command end in sendToBox(), which reports a failed
 * send with a toast.
 */
#include "trace/ui/transmit_panel.h"

#include "boxlink/send_operations.h"
#include "busdb/busdb_keys.h"
#include "shell/pref_service.h"
#include "shell/regex_validator.h"
#include "shell/ui/formatter_validator.h"
#include "shell/ui/show_toast.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velmar {

namespace {

constexpr int TOAST_SECONDS = 3;

// Reads the preference at each call; an unset one is compared as an empty string.
bool linVariant() {
    return PrefService::getString(QString::fromLatin1(CAN_LIN)).value_or(QString()) ==
           QLatin1String(LIN_VARIANT);
}

// The label beside `field`, which names the field for a screen reader too.
QLabel* fieldLabel(const QString& text, const QString& toolTip, QLineEdit* field) {
    auto* label = new QLabel(text);
    label->setBuddy(field);
    label->setToolTip(toolTip);
    label->setStyleSheet(QStringLiteral("color: grey; font-size: 13px; font-weight: bold;"));
    return label;
}

QLineEdit* field(std::shared_ptr<const RegexValidator> rule, Qt::Alignment alignment) {
    auto* edit = new QLineEdit;
    edit->setAlignment(alignment);
    // The validator is a child of the edit and is deleted with it.
    edit->setValidator(new FormatterValidator(std::move(rule), edit));
    return edit;
}

} // namespace

TransmitPanel::TransmitPanel(ApplPort* applPort, QWidget* parent)
    : QFrame(parent), _applPort(applPort),
      _idField(field(std::make_shared<HexSubmitRegexValidator>(), Qt::AlignLeft)),
      _dataField(field(std::make_shared<HexSubmitRegexValidator2>(), Qt::AlignJustify)),
      _cycleField(field(std::make_shared<NumberSubmitRegexValidator>(), Qt::AlignJustify)) {
    setObjectName(QStringLiteral("transmitPanel"));
    // The selector limits the border to this object name. Without it the style would reach the
    // child widgets as well, and the labels would get borders of their own.
    setStyleSheet(
        QStringLiteral("#transmitPanel { border: 1px solid grey; border-radius: 10px; }"));

    auto* title = new QLabel(QStringLiteral("Transmit Message:"));
    title->setStyleSheet(
        QStringLiteral("font-size: 15px; font-weight: bold; text-decoration: underline;"));

    auto* grid = new QGridLayout;
    grid->addWidget(fieldLabel(QStringLiteral("Message ID (HEX)"),
                               QStringLiteral("add message id in hex format"), _idField),
                    0, 0);
    grid->addWidget(_idField, 0, 1);
    grid->addWidget(fieldLabel(QStringLiteral("Message Data (HEX) "),
                               QStringLiteral("message bytes in hex format separated with -"),
                               _dataField),
                    1, 0);
    grid->addWidget(_dataField, 1, 1);
    grid->addWidget(
        fieldLabel(
            QStringLiteral("Cycle time (ms) "),
            QStringLiteral("keep empty for single shot message, 0ms stop the cyclic message"),
            _cycleField),
        2, 0);
    grid->addWidget(_cycleField, 2, 1);
    // Decided once, at construction: a later change of the preference neither adds nor removes the
    // box.
    if (!linVariant()) {
        _channelBox = new QComboBox;
        _channelBox->addItems({BottomSheetWidgetList::CHANNEL0, BottomSheetWidgetList::CHANNEL1});
        // The box starts with the model's channel. Later only choices by the user are written
        // back, as textActivated does not fire for changes made in code.
        _channelBox->setCurrentText(_texts.transmitChannel());
        _channelBox->setAccessibleName(QStringLiteral("transmit channel"));
        connect(_channelBox, &QComboBox::textActivated, this,
                [this](const QString& channel) { _texts.setTransmitChannel(channel); });
        grid->addWidget(_channelBox, 2, 2);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    // Adding the grid to the panel's layout makes the panel the parent of the fields and labels,
    // which were created without one.
    layout->addLayout(grid);
    layout->addStretch();

    connect(_idField, &QLineEdit::textChanged, this,
            [this](const QString& text) { _texts.setTransmitIdText(text); });
    connect(_dataField, &QLineEdit::textChanged, this,
            [this](const QString& text) { _texts.setTransmitDataText(text); });
    connect(_cycleField, &QLineEdit::textChanged, this,
            [this](const QString& text) { _texts.setTransmitCycleText(text); });
}

void TransmitPanel::fillFromCard(const QString& idText, const QString& dataText) {
    // setText() emits textChanged, which carries the text into the model. The cycle time and
    // channel stay as they are, so a cycle time left in its field also applies to the next send.
    _idField->setText(idText);
    _dataField->setText(dataText);
}

void TransmitPanel::send() {
    const BottomSheetWidgetList::Command command = _texts.sendBuildedMessage(linVariant());
    // An invalid command ends here: its problem is shown, no length is announced and nothing goes
    // to the box.
    if (!command.isValid()) {
        toast(command.problem);
        return;
    }
    // Announced before the command goes out, so directly connected receivers know the length
    // before a response can arrive. It is emitted even if the send then fails.
    emit serviceHeaderLengthChanged(command.byteCount);
    sendToBox(command.text);
}

void TransmitPanel::deleteAllDynamicMessages() {
    // Needs nothing from the fields and leaves them as they are, so the same message can be sent
    // again.
    sendToBox(QString::fromLatin1(RESET_ALL_DYNAMIC_MESSAGE));
}

bool TransmitPanel::sendToBox(const QString& command) {
    // The port is held by a guarded pointer, so a port that has been destroyed is passed on as
    // null and not as a dangling address.
    if (sendMessageWithSocket(command, _applPort.data()))
        return true;
    toast(NOT_CONNECTED);
    return false;
}

void TransmitPanel::toast(const QString& text) {
    ShowToast::showToast(text, this, TOAST_SECONDS);
}

} // namespace velmar
