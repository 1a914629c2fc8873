#include "trace/time_of_day.h"

namespace velmar::time_of_day {

namespace {

std::optional<int> twoDigits(QStringView text, qsizetype at) {
    const QChar a = text[at], b = text[at + 1];
    if (!a.isDigit() || !b.isDigit() || a.unicode() > '9' || b.unicode() > '9')
        return std::nullopt;
    return (a.unicode() - '0') * 10 + (b.unicode() - '0');
}

} // namespace

std::optional<qint64> microsSinceMidnight(QStringView text) {
    if (text.size() < 8 || text[2] != u':' || text[5] != u':')
        return std::nullopt;
    const auto hours = twoDigits(text, 0), minutes = twoDigits(text, 3),
               seconds = twoDigits(text, 6);
    if (!hours || !minutes || !seconds || *hours > 23 || *minutes > 59 || *seconds > 59)
        return std::nullopt;
    qint64 micros = 0;
    if (text.size() > 8) {
        if (text[8] != u'.' || text.size() == 9)
            return std::nullopt;
        qint64 scale = 100'000;
        for (const QChar c : text.sliced(9)) {
            if (c.unicode() < '0' || c.unicode() > '9')
                return std::nullopt;
            micros += (c.unicode() - '0') * scale; // digits beyond microseconds add nothing
            scale /= 10;
        }
    }
    return ((qint64(*hours) * 60 + *minutes) * 60 + *seconds) * 1'000'000 + micros;
}

std::optional<int> millisecondPart(QStringView text) {
    const auto micros = microsSinceMidnight(text);
    if (!micros)
        return std::nullopt;
    return int(*micros / 1000 % 1000);
}

} // namespace velmar::time_of_day
