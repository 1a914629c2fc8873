#pragma once

#include "cards/card_model.h"
#include "cards/signal_decoder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velmar::transmit_frame {

// A field's text read as a number in `notation`: a text that is not one (empty, or with digits
// the notation does not have) counts as 0; a number too large for 64 bits counts as all ones, so
// that it is clamped to the field maximum rather than wrapped.
quint64 readField(const QString& text, Notation notation);
// A value written as the notation switch rewrites a field: lower-case, no leading zeros.
QString writeField(quint64 value, Notation notation);

// The data bytes of message `message` with the field texts in `notation`: exactly the database
// length of bytes, each field's low bits placed where the field lies in the frame (at its real
// position when the database gave one, else at its place among the field lines); bits beyond the
// data are dropped.
QByteArray buildData(const CardMessage& message, const QStringList& texts, Notation notation);

// The send command: prefix ("SEND_MESSAGE" and the channel, or "SEND_LIN_MESSAGE"), the byte count
// as 4 upper-case hexadecimal digits, the identifier padded to 8 characters and the data bytes as
// upper-case hexadecimal.
QString buildCommand(const CardMessage& message, const QStringList& texts, Notation notation,
                     bool lin, const QString& channel);

// The outcome of an edit of one field.
struct FieldCheck {
    QString text;  // the field's text after the check
    QString toast; // the toast to show; empty for none
};
// Checks the text typed into field `field` of a message of `dlc` bytes: a field beyond the data
// length is left as typed with the "field is ourtside of the dlc " toast; a value above the field
// maximum becomes the maximum, with a toast naming it.
FieldCheck checkField(const CardField& field, qint64 dlc, const QString& text, Notation notation);

} // namespace velmar::transmit_frame
