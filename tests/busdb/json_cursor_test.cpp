#include "busdb/json_cursor.h"

#include <gtest/gtest.h>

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
            for (const char* token : {"{", "\"a\"", ":", "[", "1", ",", "\"x y\"", ",", "-2.5",
                                      ",", "null", "]", "}"})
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
    // true and false read as 1 and 0, as a JSON tree converts them.
    JsonCursor boolean(std::string_view("[true, false]"));
    boolean.beginArray();
    ASSERT_TRUE(boolean.nextElement());
    EXPECT_EQ(boolean.integer(), 1);
    ASSERT_TRUE(boolean.nextElement());
    EXPECT_EQ(boolean.floating(), 0.0);
}

} // namespace
} // namespace velmar
