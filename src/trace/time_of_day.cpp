/*
 * Turns the text of a time of day into a count of microseconds and takes the millisecond part out
 * of such a count. Wide and byte text share the one parse template, which picks the digit overload
 * for its character type, so both are accepted by the same rules.
 */
#include "trace/time_of_day.h"

namespace velmar::time_of_day {

namespace {

int digit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9' ? c.unicode() - '0' : -1;
}
int digit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

template <typename View> std::optional<int> twoDigits(View text, qsizetype at) {
    const int a = digit(text[at]), b = digit(text[at + 1]);
    if (a < 0 || b < 0)
        return std::nullopt;
    return a * 10 + b;
}

template <typename View> std::optional<qint64> parse(View text) {
    // The size test comes first: it keeps every index up to 7, here and in twoDigits, within the
    // text.
    if (text.size() < 8 || text[2] != ':' || text[5] != ':')
        return std::nullopt;
    const auto hours = twoDigits(text, 0), minutes = twoDigits(text, 3),
               seconds = twoDigits(text, 6);
    if (!hours || !minutes || !seconds || *hours > 23 || *minutes > 59 || *seconds > 59)
        return std::nullopt;
    qint64 micros = 0;
    if (text.size() > 8) {
        if (text[8] != '.' || text.size() == 9)
            return std::nullopt;
        // The first digit counts tenths of a second: ".25" adds 2 * 100000 + 5 * 10000 = 250000.
        // After six digits the scale is 0, yet later characters must still be digits.
        qint64 scale = 100'000;
        for (qsizetype i = 9; i < text.size(); ++i) {
            const int d = digit(text[i]);
            if (d < 0)
                return std::nullopt;
            micros += d * scale; // digits beyond microseconds add nothing
            scale /= 10;
        }
    }
    return ((qint64(*hours) * 60 + *minutes) * 60 + *seconds) * 1'000'000 + micros;
}

} // namespace

std::optional<qint64> microsSinceMidnight(QStringView text) {
    return parse(text);
}
std::optional<qint64> microsSinceMidnight(QByteArrayView text) {
    return parse(text);
}

int millisecondPart(qint64 micros) {
    constexpr qint64 MICROS_PER_DAY = 86'400'000'000;
    qint64 t = micros % MICROS_PER_DAY;
    // The remainder keeps the sign of micros: -1 becomes 86399999999, whose millisecond part is
    // 999.
    if (t < 0)
        t += MICROS_PER_DAY;
    return int(t / 1000 % 1000);
}

std::optional<int> millisecondPart(QByteArrayView text) {
    const auto micros = parse(text);
    if (!micros)
        return std::nullopt;
    return int(*micros / 1000 % 1000);
}

} // namespace velmar::time_of_day
