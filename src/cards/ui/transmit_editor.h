#pragma once

#include "cards/card_model.h"
#include "cards/signal_decoder.h"
#include "shell/timer_source.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;
class QLineEdit;

namespace velmar {

class ToggleSwitch;

// The transmit editor of one message card: a field per field line starting with the value the
// card shows, the "RAW SIGNAL" and "integer/HEX" switches, and the actions close, copy to the
// transmit panel and send. Sending closes it with the command (command()); closing, copying and
// the back action close it with none.
class TransmitEditor : public QDialog {
    Q_OBJECT
public:
    static constexpr int TOOLTIP_MS = 1000;

    // The send symbol's colour, random at each opening: the opaque colour of `randomRgb`, its
    // lightness moved as far as it must to read 3:1 on the editor's background and fields.
    static QColor sendSymbolColour(quint32 randomRgb, const QPalette& palette);

    // `rows` and `idText` as the card shows them; `received` is the frame the rows were decoded
    // from (empty before the first), whose bits the fields leave out go out unchanged.
    TransmitEditor(const CardMessage& message, const QStringList& rows, const QString& idText,
                   QByteArray received, TimerSource& timers = TimerSource::system(),
                   QWidget* parent = nullptr);

    int fieldCount() const { return int(_fields.size()); }
    QLineEdit* field(int row) const { return _fields.value(row); }
    QString fieldTooltip(int row) const;
    ToggleSwitch* rawSwitch() const { return _rawSwitch; }
    ToggleSwitch* notationSwitch() const { return _notationSwitch; }
    bool notationFlag() const { return _notationFlag; }

    // The send command (with the send flag) or the data piece (without).
    QString buildBisValueToString(bool sendFlag);
    // The command the editor closed with; empty when it closed without sending.
    const QString& command() const { return _command; }
    // The tag of the card the editor grows out of.
    const QString& heroTag() const { return _heroTag; }
    void setHeroTag(const QString& tag) { _heroTag = tag; }

    void send();
    void copyToTransmitPanel();
    // Runs the notation switch with its new value.
    void switchNotation(bool integerHex);
    // Runs the "RAW SIGNAL" switch with its new value: stores it and rewrites the fields for it.
    void switchRawSignals(bool rawSignals);

signals:
    // The copy: the transmit panel's identifier and data texts.
    void copiedToTransmitPanel(const QString& idText, const QString& dataText);

private:
    void onFieldEdited(int row, const QString& text);
    void applyNotation();
    Notation notation() const;
    QStringList fieldTexts() const;

    const CardMessage& _message;
    QString _idText;
    QByteArray _received;
    TimerSource& _timers;
    bool _notationFlag;
    bool _rawSignals;
    QList<QLineEdit*> _fields;
    QList<QLabel*> _labels;
    ToggleSwitch* _rawSwitch;
    ToggleSwitch* _notationSwitch;
    QString _command;
    QString _heroTag;
};

} // namespace velmar
