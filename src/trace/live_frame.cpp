#include "trace/live_frame.h"

#include "trace/stored_record.h"
#include "trace/trace_record.h"

#include <charconv>

namespace velmar::live_frame {

namespace {

namespace rec = trace_record;

char* writeNumber(char* out, qint64 value) {
    return std::to_chars(out, out + 20, value).ptr;
}

// The bytes as characters joined by "-", in UTF-8: a byte from 0x80 takes two.
char* writeDataAsciiUtf8(char* out, std::span<const quint8> bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            *out++ = '-';
        const quint8 byte = bytes[i];
        if (byte < 0x80) {
            *out++ = char(byte);
        } else {
            *out++ = char(0xC0 | (byte >> 6));
            *out++ = char(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

} // namespace

void addFields(const LiveFrame& frame, StoredRecordBuilder& builder) {
    const std::span<const quint8> data(frame.data.constData(), size_t(frame.data.size()));
    const std::span<const quint8> shown = frame.dataShown ? data : std::span<const quint8>();
    const size_t count = shown.size();
    builder.add(QByteArrayView(rec::KIND_TRACE));
    builder.addWritten(rec::TIME_TEXT_MAX,
                       [&](char* out) { return rec::writeTimeOfDay(out, frame.timeOfDayMicros); });
    builder.addWritten(rec::KEY_TEXT_MAX, [&](char* out) {
        return rec::writeIdentifierKey(out, frame.identifier, frame.received, frame.channel);
    });
    builder.addWritten(count * 3, [&](char* out) { return rec::writeDataHex(out, shown); });
    builder.addWritten(20, [&](char* out) { return writeNumber(out, frame.messageIndex); });
    // Text that spells "NOANSWER" is never shown: such a frame is a receive error.
    builder.addWritten(count * 3, [&](char* out) { return writeDataAsciiUtf8(out, shown); });
    builder.addWritten(20, [&](char* out) { return writeNumber(out, data.size()); });
    builder.addWritten(rec::TIME_TEXT_MAX,
                       [&](char* out) { return rec::writeTimeOfDay(out, frame.deltaMicros); });
    builder.addWritten(20, [&](char* out) { return writeNumber(out, frame.timeStamp); });
    for (int i = 0; i < rec::LinChecksum - rec::LinBreak + 1; ++i)
        builder.add(QStringView(frame.linTexts.value(i)));
    builder.addWritten(count * 4, [&](char* out) { return rec::writeDataDecimal(out, shown); });
    builder.addWritten(count * 9, [&](char* out) { return rec::writeDataBinary(out, shown); });
}

void appendRelayLine(const LiveFrame& frame, QString& text) {
    const qsizetype count = frame.dataShown ? frame.data.size() : 0;
    QVarLengthArray<char, 256> line(rec::KEY_TEXT_MAX + rec::TIME_TEXT_MAX + count * 3 + 3);
    char* out =
        rec::writeIdentifierKey(line.data(), frame.identifier, frame.received, frame.channel);
    *out++ = '/';
    out = rec::writeTimeOfDay(out, frame.timeOfDayMicros);
    *out++ = '/';
    out = rec::writeDataHex(out, {frame.data.constData(), size_t(count)}, ' ');
    *out++ = '\n';
    text.append(QLatin1StringView(line.data(), out - line.data()));
}

} // namespace velmar::live_frame
