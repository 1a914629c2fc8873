#include "busdb/json_cursor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace velmar {
namespace {

// Walks {"a": [1, "x y", -2.5, null]} and checks each value and the end of the text.
void expectTheSameDocument(const std::string& text) {
    JsonCursor cursor(text);
    std::string_view key;
    cursor.beginObject();
    ASSERT_TRUE(cursor.nextMember(key));
    EXPECT_EQ(key, "a");
    cursor.beginArray();
    ASSERT_TRUE(cursor.nextElement());
    EXPECT_EQ(cursor.integer(), 1);
    ASSERT_TRUE(cursor.nextElement());
    EXPECT_EQ(cursor.string(), "x y");
    ASSERT_TRUE(cursor.nextElement());
    EXPECT_EQ(cursor.floatingOrNull(), -2.5);
    ASSERT_TRUE(cursor.nextElement());
    EXPECT_EQ(cursor.floatingOrNull(), std::nullopt);
    EXPECT_FALSE(cursor.nextElement());
    EXPECT_FALSE(cursor.nextMember(key));
    EXPECT_NO_THROW(cursor.finish());
}

TEST(JsonCursorTest, WhiteSpaceRunsOfEveryLengthAroundEveryToken) {
    // Runs of blanks shorter than, as long as and longer than a machine word, mixed with the
    // other white space, before and after each token and at the very end of the text.
    for (int blanks = 0; blanks <= 17; ++blanks) {
        const std::string run(std::size_t(blanks), ' ');
        for (const std::string& gap : {run, run + "\n" + run, "\t" + run + "\r\n", run + "\t"}) {
            std::string text;
            for (const char* token :
                 {"{", "\"a\"", ":", "[", "1", ",", "\"x y\"", ",", "-2.5", ",", "null", "]", "}"})
                text += gap + token;
            text += gap;
            SCOPED_TRACE(::testing::PrintToString(text));
            expectTheSameDocument(text);
        }
    }
}

TEST(JsonCursorTest, TextAfterTheValueOrAWrongKindIsRefused) {
    JsonCursor trailing(std::string_view("{}          x"));
    trailing.skip();
    EXPECT_THROW(trailing.finish(), JsonSyntaxError);

    // A text where a number belongs names the byte where it stands.
    for (const char* text : {"         \"1\"", "[]"}) {
        SCOPED_TRACE(text);
        JsonCursor integer{std::string_view(text)};
        EXPECT_THROW(integer.integer(), JsonShapeError);
        JsonCursor floating{std::string_view(text)};
        EXPECT_THROW(floating.floatingOrNull(), JsonShapeError);
    }
    JsonCursor shape(std::string_view("          \"1\""));
    try {
        shape.integer();
        FAIL() << "a text was read as a number";
    } catch (const JsonShapeError& error) {
        EXPECT_STREQ(error.what(), "a number was expected at byte 10");
    }
    // true and false read as the integers 1 and 0, as a JSON tree converts them to long long,
    // but are no double, which the tree refuses to convert them to.
    JsonCursor boolean(std::string_view("[true, false, true]"));
    boolean.beginArray();
    ASSERT_TRUE(boolean.nextElement());
    EXPECT_EQ(boolean.integer(), 1);
    ASSERT_TRUE(boolean.nextElement());
    EXPECT_EQ(boolean.integer(), 0);
    ASSERT_TRUE(boolean.nextElement());
    EXPECT_THROW(boolean.floating(), JsonShapeError);
    JsonCursor booleanOrNull(std::string_view("false"));
    EXPECT_THROW(booleanOrNull.floatingOrNull(), JsonShapeError);
}

TEST(JsonCursorTest, AValueOfTheWrongKindIsPassedAndItsProblemReturned) {
    JsonCursor cursor(std::string_view(R"([{"a": [1, "x"]}, 2.5])"));
    cursor.beginArray();
    ASSERT_TRUE(cursor.nextElement());
    double value = 0;
    const std::optional<std::string> problem =
        cursor.readOrProblem([&] { value = cursor.floating(); });
    EXPECT_EQ(problem, "a number was expected at byte 1");
    ASSERT_TRUE(cursor.nextElement());
    EXPECT_EQ(cursor.readOrProblem([&] { value = cursor.floating(); }), std::nullopt);
    EXPECT_EQ(value, 2.5);
    EXPECT_FALSE(cursor.nextElement());

    // The value passed is still checked.
    JsonCursor broken(std::string_view(R"({"a": [1,]})"));
    EXPECT_THROW(broken.readOrProblem([&] { broken.floating(); }), JsonSyntaxError);
}

// Runs are passed over sixteen bytes at a time: every length up to 40 puts the run's end before,
// on and after a block's edge, and the text may end inside the last block.
constexpr int longestRun = 40;

TEST(JsonCursorTest, WhiteSpaceRunsEndAtEveryPlaceOfABlock) {
    const std::string blanks = " \n \t  \r ";
    for (int length = 0; length <= longestRun; ++length) {
        std::string run;
        for (int k = 0; k < length; ++k)
            run += blanks[std::size_t(k) % blanks.size()];
        SCOPED_TRACE(length);
        const std::string around = run + "7" + run;
        JsonCursor valueAfter{std::string_view(around)};
        EXPECT_EQ(valueAfter.integer(), 7);
        EXPECT_NO_THROW(valueAfter.finish());
        const std::string trailing = "7" + run + "x";
        JsonCursor textAfter{std::string_view(trailing)};
        EXPECT_EQ(textAfter.integer(), 7);
        EXPECT_THROW(textAfter.finish(), JsonSyntaxError);
        JsonCursor nothingAfter{std::string_view(run)};
        EXPECT_THROW(nothingAfter.peek(), JsonSyntaxError);
    }
}

std::string letters(int length) {
    std::string text;
    for (int k = 0; k < length; ++k)
        text += char('a' + k % 26);
    return text;
}

std::string_view readString(JsonCursor& cursor) {
    return cursor.string();
}

TEST(JsonCursorTest, StringsOfEveryLengthWithASpecialByteAtEveryPlace) {
    for (int length = 0; length <= longestRun; ++length) {
        const std::string plain = letters(length);
        SCOPED_TRACE(length);
        const std::string quoted = "\"" + plain + "\"";
        JsonCursor whole{std::string_view(quoted)};
        EXPECT_EQ(readString(whole), plain);
        EXPECT_NO_THROW(whole.finish());
        const std::string open = "\"" + plain;
        JsonCursor unclosed{std::string_view(open)};
        EXPECT_THROW(unclosed.string(), JsonSyntaxError);

        for (int at = 0; at <= length; ++at) {
            SCOPED_TRACE(at);
            const std::string before = plain.substr(0, std::size_t(at));
            const std::string after = plain.substr(std::size_t(at));
            // An escape, a two-byte UTF-8 character ("é") and an escape followed by more text
            // than a block.
            const std::string escaped = "\"" + before + "\\\"" + after + "\"";
            JsonCursor escape{std::string_view(escaped)};
            EXPECT_EQ(readString(escape), before + "\"" + after);
            const std::string accented = "\"" + before + "\xC3\xA9" + after + "\"";
            JsonCursor utf8{std::string_view(accented)};
            EXPECT_EQ(readString(utf8), before + "\xC3\xA9" + after);
            const std::string both = "\"" + before + "\\u00e9" + after + "\xC3\xA9" + plain + "\"";
            JsonCursor mixed{std::string_view(both)};
            EXPECT_EQ(readString(mixed), before + "\xC3\xA9" + after + "\xC3\xA9" + plain);

            const std::string control = "\"" + before + "\t" + after + "\"";
            JsonCursor refused{std::string_view(control)};
            EXPECT_THROW(refused.string(), JsonSyntaxError);
            const std::string invalid = "\"" + before + "\xC3(" + after + "\"";
            JsonCursor malformed{std::string_view(invalid)};
            EXPECT_THROW(malformed.string(), JsonSyntaxError);
            const std::string cutEscape = "\"" + before + "\\" + after;
            JsonCursor unfinished{std::string_view(cutEscape)};
            EXPECT_THROW(unfinished.string(), JsonSyntaxError);
        }
    }
}

TEST(JsonCursorTest, DecimalsReadAsTheNearestDouble) {
    // Up to 15 digits without exponent, and beyond, where the digits no longer fit a double's
    // exact integers; each must be the double the compiler makes of the same literal.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"0.1", 0.1},
        {"0.125", 0.125},
        {"-40.0", -40.0},
        {"1000.0", 1000.0},
        {"0.000000000000001", 0.000000000000001},
        {"123456789.012345", 123456789.012345},
        {"-99999999999999.9", -99999999999999.9},
        {"1234567890.123456", 1234567890.123456},
        {"0.30000000000000004", 0.30000000000000004},
        {"9007199254740993.0", 9007199254740993.0},
        {"0.0000000000000000000000001", 0.0000000000000000000000001},
        {"2.5e-3", 2.5e-3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        JsonCursor cursor{std::string_view(c.text)};
        const JsonNumber number = cursor.number();
        EXPECT_EQ(number.kind, JsonNumber::Kind::Float);
        EXPECT_EQ(number.floating, c.value);
    }
    JsonCursor negativeZero{std::string_view("-0.0")};
    const double zero = negativeZero.floating();
    EXPECT_EQ(zero, 0.0);
    EXPECT_TRUE(std::signbit(zero));
}

TEST(JsonCursorTest, NumbersBeyondADoubleAreZeroWhenTinyAndRefusedWhenHuge) {
    // As nlohmann reads them: a value below the smallest double is 0 (its sign kept), one above
    // the largest is no JSON number. The exponent alone does not tell which.
    const std::string zeros(400, '0');
    const std::string tinyOnes[] = {"0." + zeros + "1", "-1e-400", "1" + zeros + "e-800",
                                    "0.1e-99999999999999999999"};
    for (const std::string& tiny : tinyOnes) {
        SCOPED_TRACE(tiny);
        JsonCursor cursor(tiny);
        const double value = cursor.floating();
        EXPECT_EQ(value, 0.0);
        EXPECT_EQ(std::signbit(value), tiny.front() == '-');
    }
    const std::string hugeOnes[] = {"1" + zeros + "e-1", "1e400", "-0.00001e99999999999999999999",
                                    "1" + zeros};
    for (const std::string& huge : hugeOnes) {
        SCOPED_TRACE(huge);
        JsonCursor cursor(huge);
        EXPECT_THROW(cursor.floating(), JsonSyntaxError);
    }
}

TEST(JsonCursorTest, ANulByteEndsTheText) {
    // nlohmann's parser, and so the tree reader, stops at a NUL byte after the value.
    JsonCursor cursor(std::string_view("[1] \0 x", 7));
    cursor.skip();
    EXPECT_NO_THROW(cursor.finish());
    JsonCursor inside(std::string_view("[1\0]", 4));
    EXPECT_THROW(inside.skip(), JsonSyntaxError);
}

TEST(JsonCursorTest, WholeNumbersKeepTheirKindUpToSixtyFourBits) {
    using Kind = JsonNumber::Kind;
    const struct {
        const char* text;
        Kind kind;
        std::int64_t integer;
        std::uint64_t unsignedInteger;
        double floating;
    } cases[] = {
        {"0", Kind::Unsigned, 0, 0, 0},
        {"-0", Kind::Integer, 0, 0, 0},
        {"999999999999999999", Kind::Unsigned, 0, 999999999999999999u, 0},
        {"-999999999999999999", Kind::Integer, -999999999999999999, 0, 0},
        {"9223372036854775807", Kind::Unsigned, 0, 9223372036854775807u, 0},
        {"-9223372036854775808", Kind::Integer, INT64_MIN, 0, 0},
        {"18446744073709551615", Kind::Unsigned, 0, 18446744073709551615u, 0},
        {"18446744073709551616", Kind::Float, 0, 0, 18446744073709551616.0},
        {"-9223372036854775809", Kind::Float, 0, 0, -9223372036854775809.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        JsonCursor cursor{std::string_view(c.text)};
        const JsonNumber number = cursor.number();
        EXPECT_EQ(number.kind, c.kind);
        EXPECT_EQ(number.integer, c.integer);
        EXPECT_EQ(number.unsignedInteger, c.unsignedInteger);
        EXPECT_EQ(number.floating, c.floating);
    }
}

} // namespace
} // namespace velmar
