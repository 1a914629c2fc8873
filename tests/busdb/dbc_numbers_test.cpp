#include "busdb/dbc_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace velmar {
namespace {

using dbc_numbers::decimalDouble;
using dbc_numbers::decimalInteger;
using dbc_numbers::integerOrZero;

std::optional<double> doubleOf(const std::string& text) {
    return decimalDouble(QLatin1StringView(text.data(), qsizetype(text.size())));
}

std::optional<qint64> integerOf(const std::string& text) {
    return decimalInteger(QLatin1StringView(text.data(), qsizetype(text.size())));
}

struct DoubleCase {
    std::string text;
    std::optional<double> expected;
};

// Plain forms and their limits, the general forms, and texts that are no number; each value is
// the double nearest the decimal written, as a C++ literal of that decimal gives it.
TEST(DbcNumbersTest, DecimalDoubleReadsEveryFormToTheNearestDouble) {
    const DoubleCase cases[] = {
        {"0.125", 0.125},
        {"-40", -40.0},
        {" 1000\t", 1000.0},
        {"+2.5", 2.5},
        {"0.1", 0.1},
        {"00012.50", 12.5},
        {"123456789012345", 123456789012345.0},       // 15 digits
        {"12345.6789012345", 12345.6789012345},       // 15 digits, 10 after the point
        {"0.000000000000001", 0.000000000000001},     // 15 digits after the point
        {"1234567890123456", 1234567890123456.0},     // 16 digits
        {"9007199254740993", 9007199254740992.0},     // 2^53 + 1 rounds to even
        {"0.30000000000000004", 0.30000000000000004}, // 17 digits
        {"0.1234567890123456789", 0.1234567890123456789},
        {"1e3", 1000.0},
        {"-1.5e+2", -150.0},
        {".5", 0.5},
        {"-.5", -0.5},
        {"1.", 1.0},
        {"+-3", -3.0}, // one "+" is dropped, the rest is "-3"
        {"\xa0"
         "5",
         5.0},                             // no-break space is white space in ISO-8859-1
        {std::string(63, '0') + "1", 1.0}, // 64 characters
        {std::string(64, '0') + "1", std::nullopt},
        {"1e400", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1.5.2", std::nullopt},
        {"1,5", std::nullopt},
        {"0x10", std::nullopt},
        {"++1", std::nullopt},
        {"--3", std::nullopt},
        {"5\xe9", std::nullopt},
    };
    for (const DoubleCase& test : cases)
        EXPECT_EQ(doubleOf(test.text), test.expected) << test.text;
}

TEST(DbcNumbersTest, NegativeZeroKeepsItsSign) {
    for (const std::string text : {"-0", "-0.0", "-0.000"}) {
        const std::optional<double> value = doubleOf(text);
        ASSERT_TRUE(value) << text;
        EXPECT_EQ(*value, 0.0) << text;
        EXPECT_TRUE(std::signbit(*value)) << text;
    }
}

TEST(DbcNumbersTest, DecimalIntegerTakesSixtyFourBitsAndNothingElse) {
    const std::pair<std::string, std::optional<qint64>> cases[] = {
        {"256", 256},
        {" +5 ", 5},
        {"05", 5},
        {"-1", -1},
        {"9223372036854775807", Q_INT64_C(9223372036854775807)},
        {"9223372036854775808", std::nullopt},
        {"1.0", std::nullopt},
        {"", std::nullopt},
        {std::string(30, '0') + "12", 12}, // 32 characters
        {std::string(31, '0') + "12", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(integerOf(text), expected) << text;
    EXPECT_EQ(integerOrZero(QLatin1StringView("x1")), 0);
    EXPECT_EQ(integerOrZero(QLatin1StringView("-7")), -7);
}

} // namespace
} // namespace velmar
