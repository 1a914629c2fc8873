/*
 * Formats trace values as text: times, identifiers, data bytes and LIN baud rates. The write
 * functions put characters into a buffer the caller owns and return the position after the last
 * one, so calls can be chained. They add no terminating zero and check no bounds, so the caller
 * must provide enough room. The functions returning a QString wrap them through latin1Text() with
 * a room computed for the longest possible result.
 */
#include "trace/trace_record.h"

#include <QVarLengthArray>

namespace velmar::trace_record {

namespace {

constexpr qint64 MICROS_PER_DAY = 86'400'000'000;
constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
constexpr char LOWER_CASE_HEX_DIGITS[] = "0123456789abcdef";

// Expects 0 to 99; a larger value would give a first character that is no digit.
void putTwoDigits(char*& out, int value) {
    *out++ = char('0' + value / 10);
    *out++ = char('0' + value % 10);
}

void putThreeDigits(char*& out, int value) {
    *out++ = char('0' + value / 100);
    putTwoDigits(out, value % 100);
}

// Joins one text per byte with `separator`, writing each byte's text through `put`.
template <typename Put>
char* joinBytes(char* out, std::span<const quint8> bytes, char separator, Put put) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            *out++ = separator;
        put(out, bytes[i]);
    }
    return out;
}

// The bytes taken modulo 256.
QVarLengthArray<quint8, 64> bytesOf(std::span<const qint64> values) {
    // Up to 64 bytes stay in the array's inline storage, without a heap allocation.
    QVarLengthArray<quint8, 64> bytes(qsizetype(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        bytes[qsizetype(i)] = quint8(values[i]);
    return bytes;
}

// The text that `write` puts into a buffer of `room` characters.
template <typename Write> QString latin1Text(qsizetype room, Write write) {
    // `room` must be an upper bound of what `write` produces. The inline 640 characters hold the
    // longest data text of 64 bytes, binary with 64 * 9 = 576.
    QVarLengthArray<char, 640> buffer(room);
    const char* end = write(buffer.data());
    return QString::fromLatin1(buffer.data(), end - buffer.data());
}

} // namespace

char* writeTimeOfDay(char* out, qint64 micros) {
    // The remainder keeps the sign of a negative time, so a day is added to bring it into range:
    // -1 becomes 86399999999 and reads "23:59:59.999999".
    qint64 t = micros % MICROS_PER_DAY;
    if (t < 0)
        t += MICROS_PER_DAY;
    const int subMillis = int(t % 1000);
    const qint64 millisOfDay = t / 1000;
    putTwoDigits(out, int(millisOfDay / 3'600'000));
    *out++ = ':';
    putTwoDigits(out, int(millisOfDay / 60'000 % 60));
    *out++ = ':';
    putTwoDigits(out, int(millisOfDay / 1000 % 60));
    *out++ = '.';
    putThreeDigits(out, int(millisOfDay % 1000));
    // The last three digits appear only when they are not all zero, so the length varies: 1500000
    // gives "00:00:01.500" and 1500250 gives "00:00:01.500250".
    if (subMillis != 0)
        putThreeDigits(out, subMillis);
    return out;
}

char* writeIdentifier(char* out, qint64 identifier, bool lowerCase) {
    // Only the low 32 bits are shown.
    const quint32 id = quint32(identifier);
    int digits = 2;
    // Finds the digit count, at least 2 and at most 8: 0x5 gives "0x05", 0x123 gives "0x123". The
    // bound is tested first because shifting a 32-bit value by 32 is undefined.
    while (digits < 8 && (id >> (4 * digits)) != 0)
        ++digits;
    *out++ = '0';
    *out++ = 'x';
    const char* hexDigits = lowerCase ? LOWER_CASE_HEX_DIGITS : HEX_DIGITS;
    for (int digit = digits - 1; digit >= 0; --digit)
        *out++ = hexDigits[id >> (4 * digit) & 0x0F];
    return out;
}

// Identifier 0x123 received on channel 1 gives "0x123(RX1)"; identifierKeyOf() relies on the
// bracket and the "0x" to get the bare digits back.
char* writeIdentifierKey(char* out, qint64 identifier, bool received, int channel) {
    out = writeIdentifier(out, identifier);
    *out++ = '(';
    *out++ = received ? 'R' : 'T';
    *out++ = 'X';
    *out++ = char('0' + channel);
    *out++ = ')';
    return out;
}

char* writeDataHex(char* out, std::span<const quint8> bytes, char separator) {
    return joinBytes(out, bytes, separator, [](char*& at, quint8 byte) {
        *at++ = HEX_DIGITS[byte >> 4];
        *at++ = HEX_DIGITS[byte & 0x0F];
    });
}

char* writeDataDecimal(char* out, std::span<const quint8> bytes) {
    return joinBytes(out, bytes, '-', [](char*& at, quint8 byte) {
        if (byte >= 100)
            *at++ = char('0' + byte / 100);
        // The remainder keeps the middle digit of three: 105 gives 10 % 10 = 0 and so "105", while
        // 7 is written without leading zeros.
        if (byte >= 10)
            *at++ = char('0' + byte / 10 % 10);
        *at++ = char('0' + byte % 10);
    });
}

char* writeDataBinary(char* out, std::span<const quint8> bytes, int digits) {
    return joinBytes(out, bytes, '-', [digits](char*& at, quint8 byte) {
        // `digits` is a minimum, not a fixed width: leading zeros are dropped only down to it.
        // With 4 digits, 5 gives "0101" and 37 gives "100101".
        int top = 7;
        while (top > digits - 1 && !(byte >> top & 1))
            --top;
        for (int bit = top; bit >= 0; --bit)
            *at++ = (byte >> bit & 1) ? '1' : '0';
    });
}

TraceRecord emptyTraceRecord() {
    TraceRecord record(SIZE);
    record[Kind] = QLatin1String(KIND_TRACE);
    return record;
}

QString timeOfDayText(qint64 micros) {
    return latin1Text(TIME_TEXT_MAX, [&](char* out) { return writeTimeOfDay(out, micros); });
}

QString identifierKey(qint64 identifier, bool received, int channel) {
    return latin1Text(KEY_TEXT_MAX, [&](char* out) {
        return writeIdentifierKey(out, identifier, received, channel);
    });
}

QString buildMessageDataString(std::span<const qint64> bytes) {
    const auto data = bytesOf(bytes);
    // Two digits and a separator per byte, one character more than needed, as no separator follows
    // the last byte.
    return latin1Text(data.size() * 3, [&](char* out) { return writeDataHex(out, data); });
}

QString buildMessageAsciiDataString(std::span<const qint64> bytes) {
    const auto data = bytesOf(bytes);
    QString text = latin1Text(data.size() * 2, [&](char* out) {
        // Bytes go in unchanged as Latin-1 characters, control characters and "-" included, so
        // this text cannot be reliably split back into bytes.
        return joinBytes(out, data, '-', [](char*& at, quint8 byte) { *at++ = char(byte); });
    });
    // The eight data bytes "NOANSWER" count as no data and give an empty text.
    if (text == QLatin1String("N-O-A-N-S-W-E-R"))
        return {};
    return text;
}

QString buildMessageDataIntegerString(std::span<const qint64> bytes) {
    const auto data = bytesOf(bytes);
    // At most three digits and a separator per byte.
    return latin1Text(data.size() * 4, [&](char* out) { return writeDataDecimal(out, data); });
}

QString buildMessageDataBinaryString(std::span<const qint64> bytes) {
    const auto data = bytesOf(bytes);
    return latin1Text(data.size() * 9, [&](char* out) { return writeDataBinary(out, data); });
}

QString linBaudRateText(qint64 w2, qint64 linBaudRate) {
    // Without two positive values there is no text; this also keeps the division below from a zero
    // divisor.
    if (w2 <= 0 || linBaudRate <= 0)
        return {};
    const double measured = 10'000'000.0 / double(w2);
    const double deviation = (measured - double(linBaudRate)) / 100.0;
    return QString::number(measured, 'f', 2) + QStringLiteral(" (") +
           QString::number(deviation, 'f', 2) + QStringLiteral("%)");
}

// "0x123(RX1)" gives "123"; a key without a bracket is used whole. The returned view points into
// `out`, so it holds only until `out` is changed or destroyed.
QByteArrayView identifierKeyOf(QByteArrayView recordKey, std::string& out) {
    const qsizetype bracket = recordKey.indexOf('(');
    if (bracket >= 0)
        recordKey = recordKey.first(bracket);
    // Runs for every frame: a plain scan, as a general substring search costs more than the
    // few characters of a key.
    out.resize(size_t(recordKey.size()));
    char* end = out.data();
    for (qsizetype at = 0; at < recordKey.size(); ++at) {
        // Skips the "0" here and the "x" through the loop's own step. The length test keeps a
        // trailing "0" from reading past the end.
        if (recordKey[at] == '0' && at + 1 < recordKey.size() && recordKey[at + 1] == 'x')
            ++at;
        else
            *end++ = recordKey[at];
    }
    out.resize(size_t(end - out.data()));
    return QByteArrayView(out.data(), qsizetype(out.size()));
}

} // namespace velmar::trace_record
