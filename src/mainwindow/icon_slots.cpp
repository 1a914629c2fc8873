/*
 * Turns the frames of one message into what its icons show: value, text, LED index and change
 * history. update() walks the slots assigned to the message, decodes each signal, serves a pending
 * toggle by inverting the signal's bits in its copy of the data, and calls recordValue() when the
 * value differs from the last one. The slot arrays are shared with the icon view, which sets the
 * assignments, value tables and toggle requests that update() reads.
 */
#include "mainwindow/icon_slots.h"

#include "cards/signal_decoder.h"
#include "trace/trace_record.h"

#include <cmath>
#include <limits>

namespace velmar {

namespace {

// Bit 0 is the lowest bit of byte 0, so bit 10 is mask 4 in byte 1.
void invertBit(QByteArray& data, qint64 bit) {
    if (bit >= 0 && bit < qint64(data.size()) * 8)
        data[bit / 8] = char(quint8(data[bit / 8]) ^ (1u << (bit % 8)));
}

// The shown value of a field: the raw value (all 64 bits kept), or the scaled and limited value
// truncated toward zero (saturating beyond 64 bits).
qint64 iconValue(const CardField& field, const QByteArray& data, bool rawSignals) {
    if (rawSignals || !field.scaling)
        return signal_decoder::rawInteger(field, data);
    const double value = std::trunc(signal_decoder::cardValue(field, data, false).toDouble());
    // The negated comparison also catches NaN, which ends here as the minimum. 9.2e18 lies just
    // inside the 64-bit range, so the cast below gets only values it can hold.
    if (!(value > -9.2e18))
        return std::numeric_limits<qint64>::min();
    if (!(value < 9.2e18))
        return std::numeric_limits<qint64>::max();
    return qint64(value);
}

} // namespace

IconSlots::IconSlots() {
    iconSignalNames.fill(QLatin1String(UNASSIGNED_TEXT));
    iconValueTexts.fill(QLatin1String(UNASSIGNED_TEXT));
    iconLastValues.fill(NONE);
    iconLastChangeTimes.fill(NONE);
}

void invertFieldBits(QByteArray& data, const CardField& field) {
    if (!field.position) {
        for (int k = 0; k < field.width; ++k)
            invertBit(data, qint64(field.cursorBit) + k);
        return;
    }
    const SignalPosition& position = *field.position;
    // A big-endian field runs from its highest bit down: start 3 with length 6 visits bits 3, 2,
    // 1, 0, 15, 14.
    qint64 bit = position.startBit;
    for (int k = 0; k < position.length; ++k) {
        invertBit(data, bit);
        if (!position.bigEndian)
            ++bit;
        else if (bit % 8 == 0)
            bit += 15; // from bit 0 of a byte on to bit 7 of the next one
        else
            --bit;
    }
}

bool IconSlots::update(const CardModel& model, int messageIndex, qint64 timeStamp, QByteArray data,
                       bool rawSignals, const SendToggled& sendToggled) {
    if (!model.contains(messageIndex))
        return false;
    const CardMessage& message = model.message(messageIndex);
    bool changed = false;
    for (int slot = 0; slot < ICON_SLOTS; ++slot) {
        const std::optional<SlotAssignment>& assignment = iconAssignments[slot];
        if (!assignment || assignment->message != messageIndex)
            continue;
        const CardField* field = message.fieldOfStoredLine(assignment->signal);
        // A multiplexed signal that this frame does not carry keeps what it showed; a toggle
        // waits for a frame that carries it.
        if (field && !signal_decoder::isSelected(*field, data))
            continue;
        const qint64 value = field ? iconValue(*field, data, rawSignals) : 0;
        if (iconToggleRequests[slot]) {
            // Cleared before sendToggled runs, so a call back into update() does not toggle again.
            // The inverted bits stay in `data`: a later slot of this message decodes and sends
            // them too.
            iconToggleRequests[slot] = false;
            if (field)
                invertFieldBits(data, *field);
            if (sendToggled)
                sendToggled(messageIndex, data);
        }
        iconValueTexts[slot] =
            iconValueTables[slot].value(QString::number(value), QLatin1String(UNKNOWN_VALUE_TEXT));
        iconValues[slot] = value;
        // Values 0 to 7 pick their own LED index; 12 gives 1 and -2 gives 3.
        iconLedStates[slot] = value < 0 ? 3 : value < 8 ? int(value) : 1;
        if (value != iconLastValues[slot]) {
            recordValue(slot, value, timeStamp);
            changed = true;
        }
    }
    return changed;
}

void IconSlots::recordValue(int slot, qint64 value, qint64 timeStamp) {
    // A negative value only becomes the last value and leaves the change time alone, so the next
    // entry's duration still counts from the last non-negative change.
    if (value >= 0) {
        if (value > 0)
            ++iconChangeCounters[slot];
        if (iconLastChangeTimes[slot] != NONE) {
            iconHistories[slot].prepend(
                QStringLiteral("\n from ") + QString::number(iconLastValues[slot]) +
                QStringLiteral(" to  ") + QString::number(value) + QStringLiteral(" in ") +
                trace_record::timeOfDayText(timeStamp - iconLastChangeTimes[slot]));
            if (iconHistories[slot].size() > HISTORY_LENGTH)
                iconHistories[slot].removeLast();
        }
        iconLastChangeTimes[slot] = timeStamp;
    }
    iconLastValues[slot] = value;
}

} // namespace velmar
