/*
 * Turns a live frame into one line of relay text, built in a local buffer and appended to the
 * caller's text in a single step.
 */
#include "trace/live_frame.h"

#include "trace/trace_record.h"

namespace velmar::live_frame {

namespace rec = trace_record;

void appendRelayLine(const LiveFrame& frame, QByteArray& text) {
    const qsizetype count = frame.dataShown ? frame.data.size() : 0;
    // The closing 3 covers two slashes and the line feed; 8 data bytes add 24.
    QVarLengthArray<char, 256> line(rec::KEY_TEXT_MAX + rec::TIME_TEXT_MAX + count * 3 + 3);
    char* out =
        rec::writeIdentifierKey(line.data(), frame.identifier, frame.received, frame.channel);
    *out++ = '/';
    out = rec::writeTimeOfDay(out, frame.timeOfDayMicros);
    *out++ = '/';
    out = rec::writeDataHex(out, {frame.data.constData(), size_t(count)}, ' ');
    *out++ = '\n';
    text.append(line.data(), out - line.data());
}

} // namespace velmar::live_frame
