#include "busdb/dbc_numbers.h"

#include "busdb/latin1_view.h"

#include <algorithm>
#include <array>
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

constexpr int maxPlainDigits = 15;
constexpr std::array<double, maxPlainDigits + 1> powersOfTen{
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The usual form of a scaling or range field, "[-]<digits>[.<digits>]" with at most 15 digits in
// all, read without the general conversion: the digits as a whole number stay below 2^53 and the
// power of ten is exact, so one correctly rounded division gives the same value. False for every
// other form.
bool plainDecimal(QLatin1StringView text, double& value) {
    const char* at = text.begin();
    const char* const end = text.end();
    const bool negative = at != end && *at == '-';
    at += negative;
    quint64 digits = 0;
    int digitCount = 0;
    int fractionDigits = 0;
    const auto readDigits = [&] {
        const char* const start = at;
        for (; at != end && latin1::isDigit(*at); ++at)
            digits = digits * 10 + quint64(*at - '0');
        return int(at - start);
    };
    digitCount = readDigits();
    if (digitCount == 0)
        return false;
    if (at != end && *at == '.') {
        ++at;
        fractionDigits = readDigits();
        if (fractionDigits == 0)
            return false;
        digitCount += fractionDigits;
    }
    if (at != end || digitCount > maxPlainDigits)
        return false;
    const double magnitude =
        fractionDigits == 0 ? double(digits) : double(digits) / powersOfTen[size_t(fractionDigits)];
    value = negative ? -magnitude : magnitude;
    return true;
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
    double value = 0;
    if (plainDecimal(number, value))
        return value;
    if (!isConvertible(number, 64))
        return std::nullopt;
    const auto [end, error] =
        std::from_chars(number.begin(), number.end(), value, std::chars_format::general);
    if (error != std::errc() || end != number.end() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace velmar::dbc_numbers
