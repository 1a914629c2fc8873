/*
 * Holds the JSON text reader to nlohmann's parser: both must give the same tree and the same
 * dumped text, so key order counts as much as content. The member filter must give what a full
 * read followed by dropping the unnamed top-level members would give, and must still reject text
 * broken inside a dropped member. Failures are expected as nlohmann's own parse_error, whichever
 * entry point was called.
 */
#include "busdb/json_text_reader.h"

#include <gtest/gtest.h>

namespace velmar {
namespace {

using Json = nlohmann::ordered_json;

TEST(JsonTextReaderTest, ReadsLikeNlohmannKeepingKeyOrder) {
    const std::string texts[] = {
        R"({"z": 1, "a": [1, -2, 3.5, true, null, "x"], "m": {"k": {}, "e": []}})",
        R"([])",
        R"("text with \u00fc and \"quotes\"")",
        R"({"n": 18446744073709551615, "i": -9223372036854775808})",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseOrderedJson(text), Json::parse(text));
        // Dumps are compared as well because values hide the kind of a number: 1 and 1.0 are equal
        // as values but print differently.
        EXPECT_EQ(parseOrderedJson(text).dump(), Json::parse(text).dump());
    }
}

TEST(JsonTextReaderTest, RepeatedKeysKeepTheirPlaceAndTakeTheLastValue) {
    EXPECT_EQ(parseOrderedJson(R"({"a": 1, "b": 2, "a": 3})").dump(), R"({"a":3,"b":2})");
    // Past the size where the reader hashes the keys.
    std::string text = "{";
    for (int i = 0; i < 100; ++i)
        text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ",";
    // k5 and k0 come again after all hundred keys, so the size stays 100, k0 stays first and k5
    // turns from a number into a string.
    text += "\"k5\": \"again\", \"k0\": 0}";
    const Json value = parseOrderedJson(text);
    EXPECT_EQ(value.size(), 100u);
    EXPECT_EQ(value.begin().key(), "k0");
    EXPECT_EQ(value["k5"], "again");
    EXPECT_EQ(value.dump(), Json::parse(text).dump());
}

TEST(JsonTextReaderTest, TextThatIsNotJsonIsAnError) {
    // A number beyond the range of a double is no JSON value either.
    for (const char* text : {"", "{", R"({"a" 1})", "[1,]", "no json", "{} trailing", "1e400",
                             R"({"a": [-1E+999]})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(parseOrderedJson(text), nlohmann::json::parse_error);
    }
}

TEST(JsonTextReaderTest, MemberFilterKeepsOnlyTheNamedTopLevelMembers) {
    const std::string_view wanted[] = {"keep", "also"};
    // "keep" also stands nested under skip and as the value of other; neither place may be taken
    // for the wanted member.
    const std::string text =
        R"({"skip": {"keep": 1, "deep": [[{"keep": 2}], "x"]}, "keep": [1, {"a": null}],)"
        R"( "other": "keep", "also": 7, "n": -1.5e3, "keep": [2], "t": true})";
    // A kept member keeps its first place and takes its last value, as without a filter.
    EXPECT_EQ(parseOrderedJsonMembers(text, wanted).dump(), R"({"keep":[2],"also":7})");
    EXPECT_EQ(parseOrderedJsonMembers(R"({"skip": 1})", wanted), Json::object());
    EXPECT_EQ(parseOrderedJsonMembers("[1, 2]", wanted), Json::parse("[1, 2]"))
        << "a top level that is not an object is returned whole";
    for (const char* broken :
         {R"({"skip": [1,]})", R"({"skip": {"a" 1}, "keep": 1})", "{", R"({"skip": 1e400})"}) {
        SCOPED_TRACE(broken);
        EXPECT_THROW(parseOrderedJsonMembers(broken, wanted), nlohmann::json::parse_error)
            << "members left out are still checked";
    }
}

} // namespace
} // namespace velmar
