/*
 * Checks the exact bytes that JsonPrettyWriter appends to a QByteArray, by driving the writer
 * through a call sequence and comparing the buffer with a literal or a text built alongside.
 * Containers are opened and closed in matched pairs, and inside an object a key comes before its
 * value. The buffer is compared only after finish() or after the writer's lifetime has ended,
 * either by a closing scope or because the writer was a temporary. Table-driven cases cover
 * numbers and character encodings, while loops cover block edges, repeated values and nesting
 * depth.
 */
#include "busdb/json_pretty_writer.h"

#include <QString>

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace velmar {
namespace {

TEST(JsonPrettyWriterTest, LaysOutNestedContainersWithTwoBlanksPerLevel) {
    // The buffer is declared before the writer that fills it, so it is destroyed after the writer.
    QByteArray text;
    JsonPrettyWriter writer(text);
    writer.beginObject();
    writer.key("list");
    writer.beginArray();
    // The qint64 type gives the integer form: the same number passed as a double would end in
    // ".0", as 3.0 does in a later test.
    writer.value(qint64(1));
    writer.beginArray();
    writer.value(qint64(-2));
    writer.endArray();
    // An empty container closes on its own line as {} or [], with no line break between the
    // brackets, but still gets the comma and indentation of an element.
    writer.beginObject();
    writer.endObject();
    writer.endArray();
    writer.key("empty");
    writer.beginArray();
    writer.endArray();
    writer.key("flags");
    writer.beginObject();
    // This key comes as UTF-16 and its neighbours as plain chars; both must give the same layout.
    writer.key(QStringView(u"on"));
    writer.value(true);
    writer.key("off");
    writer.value(false);
    writer.key("none");
    writer.nullValue();
    writer.endObject();
    writer.endObject();
    // The writer is still alive at the comparison below, so the text has to be completed
    // explicitly here.
    writer.finish();
    // Indentation counts the open containers: -2 stands inside the object, "list" and the inner
    // array, so it gets 3 * 2 = 6 blanks, and its closing bracket goes back to 4.
    EXPECT_EQ(text, "{\n"
                    "  \"list\": [\n"
                    "    1,\n"
                    "    [\n"
                    "      -2\n"
                    "    ],\n"
                    "    {}\n"
                    "  ],\n"
                    "  \"empty\": [],\n"
                    "  \"flags\": {\n"
                    "    \"on\": true,\n"
                    "    \"off\": false,\n"
                    "    \"none\": null\n"
                    "  }\n"
                    "}");
}

TEST(JsonPrettyWriterTest, WritesNumbersInTheirShortestRoundTripForm) {
    struct Case {
        double value;
        const char* text;
    };
    // Pairs on both sides of each limit fix where the form changes: 1e14 has fifteen digits before
    // the point and stays plain, 1e15 has sixteen and turns scientific. 0.0 and -0.0 compare
    // equal, so the sign can't be found by comparing with zero.
    const Case cases[] = {
        {0.125, "0.125"},
        {-40.0, "-40.0"}, // a whole double keeps ".0"
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.1, "0.1"},
        {1e20, "1e+20"},
        {2.5e-05, "2.5e-05"},
        // A plain decimal from four places below the units up to fifteen digits before them,
        // the scientific form with a signed exponent of two digits or more beyond.
        {0.0001, "0.0001"},
        {-0.00012, "-0.00012"},
        {0.00001, "1e-05"},
        {-1e-07, "-1e-07"},
        {100000000000000.0, "100000000000000.0"},
        {123456789012345.6, "123456789012345.6"},
        {1e15, "1e+15"},
        {-1234567890123456.0, "-1.234567890123456e+15"},
        {9007199254740992.0, "9.007199254740992e+15"},
        {1.5e300, "1.5e+300"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::lowest(), "-1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {0.30000000000000004, "0.30000000000000004"},
        {-0.001234, "-0.001234"},
        {12.5, "12.5"},
        {1e16, "1e+16"},
        {std::numeric_limits<double>::infinity(), "null"}, // JSON has no infinity or NaN
        {std::numeric_limits<double>::quiet_NaN(), "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QByteArray text;
        // The temporary writer is destroyed at the end of this statement, so the text is complete
        // on the next line without finish(). A lone value needs no container around it.
        JsonPrettyWriter(text).value(c.value);
        EXPECT_EQ(text, c.text);
    }
    // The lowest qint64 has no positive counterpart, so negating it before writing its digits
    // would overflow. The highest one has no exact double, so passing through a double would
    // change its last digits.
    QByteArray extremes;
    JsonPrettyWriter writer(extremes);
    writer.beginArray();
    writer.value(std::numeric_limits<qint64>::min());
    writer.value(std::numeric_limits<qint64>::max());
    writer.endArray();
    writer.finish();
    EXPECT_EQ(extremes, "[\n  -9223372036854775808,\n  9223372036854775807\n]");
}

// One writer writes many numbers, the same ones again and again among others: each keeps its own
// text.
TEST(JsonPrettyWriterTest, RepeatedNumbersAmongManyKeepTheirText) {
    // 0.0 and -0.0 are both in the list because they are equal under == but differ in text: a
    // writer that reused earlier texts by comparing values with == would mix them up.
    const std::pair<double, const char*> numbers[] = {
        {0.125, "0.125"},   {-40.0, "-40.0"}, {0.0, "0.0"},         {-0.0, "-0.0"},
        {1000.5, "1000.5"}, {1e20, "1e+20"},  {2.5e-05, "2.5e-05"}, {3.0, "3.0"},
    };
    QByteArray text;
    QByteArray expected = "[";
    {
        // The inner scope ends the writer before the buffer is compared.
        JsonPrettyWriter writer(text);
        writer.beginArray();
        for (int round = 0; round < 50; ++round) {
            for (const auto& [value, valueText] : numbers) {
                writer.value(value);
                // The expected text starts as "[" with size 1, so only the first element goes
                // without a comma; each later one finds more than one byte and gets ",\n  ".
                expected += QByteArray(expected.size() > 1 ? ",\n  " : "\n  ") + valueText;
            }
            // A number seen once, between the repeated ones.
            writer.value(double(round) + 0.25);
            // A quarter is exact in binary, so round 7 gives precisely 7.25. The comma is
            // unconditional because the repeated numbers have already been written in this round.
            expected += ",\n  " + QByteArray::number(round) + ".25";
        }
        writer.endArray();
    }
    EXPECT_EQ(text, expected + "\n]");
}

TEST(JsonPrettyWriterTest, EscapesQuotesBackslashesAndControlCharactersAndKeepsUtf8) {
    struct Case {
        const char* name;
        QString text;
        QByteArray json;
    };
    // Literals are split after \xb0 because a hex escape takes in every hex digit that follows,
    // and the C of the text would become part of it. The last case is two UTF-16 units that must
    // be joined into one code point, giving four bytes of UTF-8.
    const Case cases[] = {
        {"plain", QStringLiteral("km/h"), "\"km/h\""},
        {"quote and backslash", QStringLiteral("a\"b\\c"), "\"a\\\"b\\\\c\""},
        {"named control characters", QStringLiteral("\b\t\n\f\r"), "\"\\b\\t\\n\\f\\r\""},
        {"other control characters", QString(QChar(0x01)) + QChar(0x1F), "\"\\u0001\\u001f\""},
        {"delete stays", QString(QChar(0x7F)), "\"\x7f\""},
        {"Latin-1 as UTF-8", QStringLiteral("\u00b0C \u00e9"),
         "\"\xc2\xb0"
         "C \xc3\xa9\""},
        {"three-byte UTF-8", QStringLiteral("\u20ac"), "\"\xe2\x82\xac\""},
        {"surrogate pair", QStringLiteral("\U0001F600"), "\"\xf0\x9f\x98\x80\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray fromText;
        JsonPrettyWriter(fromText).value(QStringView(c.text));
        EXPECT_EQ(fromText, c.json);
        // The same text goes in a second time as UTF-8, where multi-byte characters pass through
        // unchanged; both input forms must end in identical JSON.
        const QByteArray utf8 = c.text.toUtf8();
        QByteArray fromUtf8;
        JsonPrettyWriter(fromUtf8).value(std::string_view(utf8.constData(), size_t(utf8.size())));
        EXPECT_EQ(fromUtf8, c.json);
    }
}

// ISO-8859-1 bytes are the code points U+0000..U+00FF: from 0x80 on, two bytes of UTF-8.
TEST(JsonPrettyWriterTest, WritesIso88591TextAsUtf8) {
    struct Case {
        const char* name;
        QByteArray latin1;
        QByteArray json;
    };
    // The two bytes come from splitting the code point: 0xE9 is 11 101001 in binary, so the top
    // two bits give 0xC3 and the low six give 0xA9. The range ends are 0x80, giving C2 80, and
    // 0xFF, giving C3 BF.
    const Case cases[] = {
        {"ASCII", "km/h", "\"km/h\""},
        {"escapes", "a\"b\\c\t\x01", "\"a\\\"b\\\\c\\t\\u0001\""},
        {"degree and e acute",
         "\xb0"
         "C \xe9",
         "\"\xc2\xb0"
         "C \xc3\xa9\""},
        {"lowest and highest above ASCII", "\x80\xff", "\"\xc2\x80\xc3\xbf\""},
        {"empty", "", "\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray text;
        JsonPrettyWriter(text).value(QLatin1StringView(c.latin1));
        EXPECT_EQ(text, c.json);
    }
    QByteArray object;
    {
        JsonPrettyWriter writer(object);
        writer.beginObject();
        // Keys go through the same conversion as values: 0xB5 becomes C2 B5.
        writer.key(QLatin1StringView("\xb5s"));
        writer.value(qint64(1));
        writer.endObject();
    }
    EXPECT_EQ(object, "{\n  \"\xc2\xb5s\": 1\n}");
}

// Plain text is copied eight bytes at a time: a character that needs more than its copy is
// found at every place of texts around one and two such blocks long.
TEST(JsonPrettyWriterTest, EscapesACharacterAtEveryPlaceOfShortAndLongTexts) {
    struct Special {
        const char* name;
        char byte;
        QByteArray json;       // as UTF-8 passes it
        QByteArray latin1Json; // as ISO-8859-1 encodes it
    };
    // The bytes 0x80 and 0xFF alone are not valid UTF-8, yet are expected unchanged from the UTF-8
    // input: the writer does not validate it, so that is up to the caller. The plain bytes sit
    // directly beside special ones (0x20 after 0x1F, 0x21 and 0x23 around the quote, 0x5D after
    // the backslash, 0x7F before 0x80) and would reveal a range test that is off by one.
    const Special specials[] = {
        {"quote", '"', "\\\"", "\\\""},
        {"backslash", '\\', "\\\\", "\\\\"},
        {"line feed", '\n', "\\n", "\\n"},
        {"unit separator", '\x1f', "\\u001f", "\\u001f"},
        {"byte 0x80", '\x80', "\x80", "\xc2\x80"},
        {"byte 0xFF", '\xff', "\xff", "\xc3\xbf"},
        // Plain bytes next to those that are not.
        {"blank", ' ', " ", " "},
        {"exclamation mark", '!', "!", "!"},
        {"number sign", '#', "#", "#"},
        {"closing bracket", ']', "]", "]"},
        {"delete", '\x7f', "\x7f", "\x7f"},
    };
    for (const Special& special : specials) {
        for (const qsizetype length : {1, 7, 8, 9, 15, 16, 17, 24}) {
            for (qsizetype at = 0; at < length; ++at) {
                SCOPED_TRACE((QByteArray(special.name) + " at " + QByteArray::number(at) + " of " +
                              QByteArray::number(length))
                                 .toStdString());
                // One special byte among plain ones: with length 9 and at 8, before holds eight
                // letters and after is empty, so the byte falls just behind a full block of eight.
                QByteArray text(length, 'k');
                text[at] = special.byte;
                const QByteArray before(at, 'k');
                const QByteArray after(length - at - 1, 'k');
                QByteArray fromUtf8;
                JsonPrettyWriter(fromUtf8).value(
                    std::string_view(text.constData(), size_t(length)));
                EXPECT_EQ(fromUtf8, '"' + before + special.json + after + '"');
                QByteArray fromLatin1;
                JsonPrettyWriter(fromLatin1).value(QLatin1StringView(text));
                EXPECT_EQ(fromLatin1, '"' + before + special.latin1Json + after + '"');
            }
        }
    }
}

// A string written in parts reads as the whole text written at once.
TEST(JsonPrettyWriterTest, WritesAStringInParts) {
    QByteArray text;
    {
        JsonPrettyWriter writer(text);
        writer.beginArray();
        // The whole string counts as one array element: the comma and line break belong to
        // beginString() and not to the parts, which may mix ISO-8859-1 and plain char input.
        writer.beginString();
        writer.stringPart(QLatin1StringView("Temp\xe9rature_\"A\""));
        writer.stringPart("  :   ");
        // An empty part adds nothing and does not end the string.
        writer.stringPart("");
        writer.stringPart("0x1F\t");
        writer.endString();
        // Without a part between them, the two calls still write an element, the empty string "".
        writer.beginString();
        writer.endString();
        writer.endArray();
    }
    EXPECT_EQ(text, "[\n"
                    "  \"Temp\xc3\xa9rature_\\\"A\\\"  :   0x1F\\t\",\n"
                    "  \"\"\n"
                    "]");
}

TEST(JsonPrettyWriterTest, WritesKeysKnownInAdvanceLikeOthers) {
    // Both keys are constexpr, so they are built at compile time. The second has 28 characters,
    // which makes 32 bytes with its quotes and the colon and blank after it.
    constexpr JsonKey startBit("startBit");
    constexpr JsonKey longest("a_key_of_twenty-eight_chars_");
    QByteArray text;
    {
        JsonPrettyWriter writer(text);
        writer.beginObject();
        // member() writes key and value in one call; a container as value needs key() followed by
        // the begin call, as below.
        writer.member(startBit, qint64(12));
        writer.key(longest);
        writer.beginArray();
        writer.endArray();
        writer.endObject();
    }
    EXPECT_EQ(text, "{\n"
                    "  \"startBit\": 12,\n"
                    "  \"a_key_of_twenty-eight_chars_\": []\n"
                    "}");
}

// Line breaks are copied from a constant text: the indentation is right at every depth, the
// deepest ones included.
TEST(JsonPrettyWriterTest, IndentsEveryDepthUpToTheDeepest) {
    constexpr int depth = 31;
    QByteArray text;
    QByteArray expected;
    {
        JsonPrettyWriter writer(text);
        for (int level = 0; level < depth; ++level) {
            writer.beginArray();
            // The outermost bracket starts the text and has no line break before it; each later
            // one goes on a new line, two blanks deeper than the one around it.
            expected += (level == 0 ? "" : "\n" + QByteArray(2 * level, ' ')) + '[';
        }
        writer.value(true);
        expected += "\n" + QByteArray(2 * depth, ' ') + "true";
        // Closing runs from the inside out, each bracket at the indentation of its opening one:
        // level 30 gets 60 blanks, level 0 none. The counter must be signed for the loop to end
        // after 0.
        for (int level = depth - 1; level >= 0; --level) {
            writer.endArray();
            expected += "\n" + QByteArray(2 * level, ' ') + ']';
        }
    }
    EXPECT_EQ(text, expected);
}

TEST(JsonPrettyWriterTest, RefusesToNestDeeperThanThirtyTwoLevels) {
    QByteArray text;
    JsonPrettyWriter writer(text);
    for (int level = 0; level < 32; ++level)
        writer.beginArray();
    // Thirty-two open arrays are accepted and the next container is refused, whichever kind it is.
    // The second check also shows that a refused call does not make room for another.
    EXPECT_THROW(writer.beginArray(), std::length_error);
    EXPECT_THROW(writer.beginObject(), std::length_error);
}

} // namespace
} // namespace velmar
