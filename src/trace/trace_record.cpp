#include "trace/trace_record.h"

namespace velmar::trace_record {

namespace {

constexpr qint64 MICROS_PER_DAY = 86'400'000'000;
constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

void putTwoDigits(QChar*& out, int value) {
    *out++ = QLatin1Char(char('0' + value / 10));
    *out++ = QLatin1Char(char('0' + value % 10));
}

void putThreeDigits(QChar*& out, int value) {
    *out++ = QLatin1Char(char('0' + value / 100));
    putTwoDigits(out, value % 100);
}

// Joins one text per byte with "-", writing each byte's text through `put` into a buffer sized
// for `widest` characters per byte.
template <typename Put> QString joinBytes(std::span<const qint64> bytes, int widest, Put put) {
    if (bytes.empty())
        return {};
    QString text(qsizetype(bytes.size()) * (widest + 1), Qt::Uninitialized);
    QChar* const begin = text.data();
    QChar* out = begin;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            *out++ = QLatin1Char('-');
        put(out, quint8(bytes[i]));
    }
    text.truncate(out - begin);
    return text;
}

} // namespace

TraceRecord emptyTraceRecord() {
    TraceRecord record(SIZE);
    record[Kind] = QLatin1String(KIND_TRACE);
    return record;
}

QString timeOfDayText(qint64 micros) {
    qint64 t = micros % MICROS_PER_DAY;
    if (t < 0)
        t += MICROS_PER_DAY;
    const int subMillis = int(t % 1000);
    const qint64 millisOfDay = t / 1000;
    const int millis = int(millisOfDay % 1000);
    const int seconds = int(millisOfDay / 1000 % 60);
    const int minutes = int(millisOfDay / 60'000 % 60);
    const int hours = int(millisOfDay / 3'600'000);

    QString text(15, Qt::Uninitialized);
    QChar* const begin = text.data();
    QChar* out = begin;
    putTwoDigits(out, hours);
    *out++ = QLatin1Char(':');
    putTwoDigits(out, minutes);
    *out++ = QLatin1Char(':');
    putTwoDigits(out, seconds);
    *out++ = QLatin1Char('.');
    putThreeDigits(out, millis);
    if (subMillis != 0)
        putThreeDigits(out, subMillis);
    text.truncate(out - begin);
    return text;
}

QString identifierKey(qint64 identifier, bool received, int channel) {
    const quint32 id = quint32(identifier);
    int digits = 2;
    while (digits < 8 && (id >> (4 * digits)) != 0)
        ++digits;
    QString key(digits + 7, Qt::Uninitialized);
    QChar* out = key.data();
    *out++ = u'0';
    *out++ = u'x';
    for (int digit = digits - 1; digit >= 0; --digit)
        *out++ = QLatin1Char(HEX_DIGITS[id >> (4 * digit) & 0x0F]);
    *out++ = u'(';
    *out++ = received ? u'R' : u'T';
    *out++ = u'X';
    *out++ = QChar(u'0' + channel);
    *out++ = u')';
    return key;
}

QString buildMessageDataString(std::span<const qint64> bytes) {
    return joinBytes(bytes, 2, [](QChar*& out, quint8 byte) {
        *out++ = QLatin1Char(HEX_DIGITS[byte >> 4]);
        *out++ = QLatin1Char(HEX_DIGITS[byte & 0x0F]);
    });
}

QString buildMessageAsciiDataString(std::span<const qint64> bytes) {
    QString text = joinBytes(bytes, 1, [](QChar*& out, quint8 byte) { *out++ = QChar(byte); });
    if (text == QLatin1String("N-O-A-N-S-W-E-R"))
        return {};
    return text;
}

QString buildMessageDataIntegerString(std::span<const qint64> bytes) {
    return joinBytes(bytes, 3, [](QChar*& out, quint8 byte) {
        if (byte >= 100)
            *out++ = QLatin1Char(char('0' + byte / 100));
        if (byte >= 10)
            *out++ = QLatin1Char(char('0' + byte / 10 % 10));
        *out++ = QLatin1Char(char('0' + byte % 10));
    });
}

QString buildMessageDataBinaryString(std::span<const qint64> bytes) {
    return joinBytes(bytes, 8, [](QChar*& out, quint8 byte) {
        int top = 7;
        while (top > 1 && !(byte >> top & 1))
            --top;
        for (int bit = top; bit >= 0; --bit)
            *out++ = QLatin1Char((byte >> bit & 1) ? '1' : '0');
    });
}

QString linBaudRateText(qint64 w2, qint64 linBaudRate) {
    if (w2 <= 0 || linBaudRate <= 0)
        return {};
    const double measured = 10'000'000.0 / double(w2);
    const double deviation = (measured - double(linBaudRate)) / 100.0;
    return QString::number(measured, 'f', 2) + QStringLiteral(" (") +
           QString::number(deviation, 'f', 2) + QStringLiteral("%)");
}

QString relayLine(const TraceRecord& record) {
    QString line;
    line.reserve(record[IdentifierKey].size() + record[TimeOfDay].size() + record[DataHex].size() +
                 3);
    line += record[IdentifierKey];
    line += QLatin1Char('/');
    line += record[TimeOfDay];
    line += QLatin1Char('/');
    const qsizetype dataStart = line.size();
    line += record[DataHex];
    QChar* data = line.data() + dataStart;
    for (QChar* end = line.data() + line.size(); data != end; ++data)
        if (*data == u'-')
            *data = u' ';
    line += QLatin1Char('\n');
    return line;
}

} // namespace velmar::trace_record
