#include "busdb/dbc_numbers.h"

#include "busdb/latin1_view.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace velmar::dbc_numbers {

namespace {

// The text of the number: without white space at its ends and a leading "+".
QLatin1StringView numberText(QLatin1StringView text) {
    text = latin1::trimmed(text);
    return latin1::startsWith(text, '+') ? text.sliced(1) : text;
}

// No number the general conversion reads is longer or holds other characters.
bool isConvertible(QLatin1StringView number, qsizetype maxLength) {
    return number.size() <= maxLength &&
           std::none_of(number.begin(), number.end(), [](char c) { return uchar(c) > 0x7F; });
}

} // namespace

std::optional<qint64> decimalInteger(QLatin1StringView text) {
    const QLatin1StringView number = numberText(text);
    if (!isConvertible(number, 32))
        return std::nullopt;
    qint64 value = 0;
    const auto [end, error] = std::from_chars(number.begin(), number.end(), value, 10);
    if (error != std::errc() || end != number.end())
        return std::nullopt;
    return value;
}

qint64 integerOrZero(QLatin1StringView text) {
    return decimalInteger(text).value_or(0);
}

std::optional<double> decimalDouble(QLatin1StringView text) {
    const QLatin1StringView number = numberText(text);
    if (!isConvertible(number, 64))
        return std::nullopt;
    double value = 0;
    const auto [end, error] =
        std::from_chars(number.begin(), number.end(), value, std::chars_format::general);
    if (error != std::errc() || end != number.end() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace velmar::dbc_numbers
