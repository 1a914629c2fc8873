#pragma once

#include "cards/card_model.h"
#include "cards/signal_decoder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velmar::transmit_frame {

// The data bytes of message `message` from the field texts in `notation`, each text being the
// value the card shows (scaled unless `rawSignals`): exactly the database length of bytes, each
// field turned back into its raw bits and placed where it lies in the frame (at its real position
// and in its byte order when the database gave one, else at its place among the field lines). A
// text that is no number counts as 0, a value beyond the field's range as the nearest end of it.
// Signals are placed after the filler lines, whose bits they overwrite, and a multiplexed signal
// only when the frame's multiplexor selects it. Bits beyond the data are dropped. Bits that no
// field places (gaps the field lines leave around big-endian signals, multiplexed signals not
// selected) keep their value in `received`, the frame the texts were shown for, and are 0 where it
// has none: so the unedited texts give that frame back byte for byte.
QByteArray buildData(const CardMessage& message, const QStringList& texts, Notation notation,
                     bool rawSignals, const QByteArray& received = {});

// The send command: prefix ("SEND_MESSAGE" and the channel, or "SEND_LIN_MESSAGE"), the byte count
// as 4 upper-case hexadecimal digits, the identifier padded to 8 characters and the data bytes as
// upper-case hexadecimal; the data as buildData() makes it over `received`.
QString buildCommand(const CardMessage& message, const QStringList& texts, Notation notation,
                     bool rawSignals, bool lin, const QString& channel,
                     const QByteArray& received = {});

// The field texts the cards show for `data`, in `notation` (raw values when `rawSignals`).
QStringList fieldTexts(const CardMessage& message, const QByteArray& data, Notation notation,
                       bool rawSignals);

// The largest value field `field` takes, as its maximum text: for an unsigned unscaled field in
// the notation, upper-case and left-padded with "0" to two digits (decimal plain); otherwise the
// largest shown value as the cards write it.
QString maximumText(const CardField& field, Notation notation, bool rawSignals);
// The most characters field `field` may hold: 15, or more when its values need more.
int fieldTextLimit(const CardField& field, Notation notation, bool rawSignals);

// The outcome of an edit of one field.
struct FieldCheck {
    QString text;  // the field's text after the check
    QString toast; // the toast to show; empty for none
};
// Checks the text typed into field `field` of a message of `dlc` bytes: a field beyond the data
// length is left as typed with the "field is ourtside of the dlc " toast; a value above the
// field's largest value or below its smallest becomes that value, with a toast naming it.
FieldCheck checkField(const CardField& field, qint64 dlc, const QString& text, Notation notation,
                      bool rawSignals);

} // namespace velmar::transmit_frame
