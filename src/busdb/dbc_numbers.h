#pragma once

#include <QLatin1StringView>

#include <optional>

// Numbers in the fields of a DBC file as the reader takes them: white space around the number
// and one leading "+" do not count; anything else that is not the number refuses the whole text.
namespace velmar::dbc_numbers {

// A decimal whole number of 64 bits; nullopt when the text is no such number (empty, out of
// range, longer than 32 characters or not ASCII).
std::optional<qint64> decimalInteger(QLatin1StringView text);

// decimalInteger, 0 for a text that is no such number.
qint64 integerOrZero(QLatin1StringView text);

// A finite decimal number, plain or with an exponent ("-40", "0.125", "1e-3", ".5"); nullopt when
// the text is no such number (empty, beyond the range of a double, longer than 64 characters or
// not ASCII).
std::optional<double> decimalDouble(QLatin1StringView text);

} // namespace velmar::dbc_numbers
