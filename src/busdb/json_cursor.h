#pragma once

#include "busdb/saturated_integer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmar {

// Raised for text that is not JSON; what() names the byte offset and the problem.
class JsonSyntaxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised when a value is not of the kind the caller reads (a text where a number belongs).
class JsonShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A number as JSON writes it, kept the way nlohmann's parser keeps it: a whole number as a
// signed or unsigned 64-bit integer while it fits, otherwise a double.
struct JsonNumber {
    enum class Kind { Integer, Unsigned, Float };
    Kind kind = Kind::Integer;
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    double floating = 0;

    // Converted like nlohmann's get<qint64>() and get<double>(), a double out of the integer's
    // range saturated (see integerOf).
    std::int64_t toInt64() const {
        switch (kind) {
        case Kind::Integer:
            return integer;
        case Kind::Unsigned:
            return std::int64_t(unsignedInteger);
        case Kind::Float:
            break;
        }
        return saturatedInt64(floating);
    }
    double toDouble() const {
        switch (kind) {
        case Kind::Integer:
            return double(integer);
        case Kind::Unsigned:
            return double(unsignedInteger);
        case Kind::Float:
            break;
        }
        return floating;
    }
};

// Reads UTF-8 JSON text value by value, in place, without building a tree: the caller walks the
// values it wants and skips the others. The grammar is checked as strictly as nlohmann's parser
// (strings must be valid UTF-8 without control characters, surrogate escapes must pair up,
// numbers must fit a double); every violation throws JsonSyntaxError.
class JsonCursor {
public:
    enum class Kind { Object, Array, String, Number, True, False, Null };

    explicit JsonCursor(std::string_view text);

    // The kind of the next value, after white space; throws at the end of the text.
    Kind peek();

    // Objects: beginObject() takes the "{"; each nextMember() takes the next key and its ":"
    // and returns true, or takes the closing "}" and returns false. The caller reads or skips
    // each member's value before asking for the next member.
    void beginObject();
    bool nextMember(std::string_view& key);
    // Arrays the same way: nextElement() is true while a value follows.
    void beginArray();
    bool nextElement();

    // The next value, which must be of that kind, else JsonShapeError. A string view stays valid
    // until the next call.
    std::string_view string();
    JsonNumber number();
    bool boolean();
    void null();
    // Typed reads with nlohmann's conversions: a number or true/false as a 64-bit integer, a
    // number as a double (nlohmann converts no boolean to its own floating type), null as
    // nullopt where allowed.
    std::optional<std::string_view> stringOrNull();
    std::int64_t integer();
    double floating();
    std::optional<double> floatingOrNull();
    // Reads past the next value of any kind, checking it; returns the value's text.
    std::string_view skip();
    // Calls read(), which reads the next value. When the value is of the wrong kind for it, the
    // cursor moves past the value, still checking it, and the problem is returned instead of
    // thrown: under a key that repeats only the last value counts, as in a JSON tree.
    template <typename Read> std::optional<std::string> readOrProblem(Read read);
    // Checks that only white space follows, up to the end or a NUL byte (nlohmann ends the text
    // there).
    void finish();

    std::size_t position() const { return _at; }
    // The text from the cursor to the end.
    std::string_view textAhead() const { return _text.substr(_at); }
    void seek(std::size_t position) { _at = position; }

private:
    [[noreturn]] void fail(const char* problem) const;
    [[noreturn]] void failKind(const char* expected) const;
    // Called before every token. Most tokens follow one another directly or after the one
    // blank behind a member's colon: only a longer run costs a call.
    void skipWhiteSpace() {
        if (_at < _text.size() && static_cast<unsigned char>(_text[_at]) > ' ')
            return;
        if (_at + 1 < _text.size() && _text[_at] == ' ' &&
            static_cast<unsigned char>(_text[_at + 1]) > ' ') {
            ++_at;
            return;
        }
        skipWhiteSpaceRun();
    }
    void skipWhiteSpaceRun();
    void expect(char c, const char* problem);
    void expectKind(Kind kind, const char* expected);
    // After a container's opening mark or an entry: false when the closing mark follows (it is
    // taken), else true with the separating comma taken.
    bool nextEntry(char close, const char* problem);
    void literal(std::string_view word);
    // A number's text as its grammar was checked, with its digits gathered on the way, so that
    // the usual short numbers need no second pass.
    struct NumberText {
        const char* first = nullptr;
        const char* last = nullptr;
        std::uint64_t digits = 0; // of the whole part and fraction, while they fit
        int digitCount = 0;
        int fractionDigits = 0;
        bool negative = false;
        bool whole = true;
        bool exponent = false;
    };
    // The number that starts at the cursor, whose kind peek() has told.
    JsonNumber numberHere() { return numberOf(numberText()); }
    // Checks the number's grammar and moves the cursor past it.
    NumberText numberText();
    JsonNumber numberOf(const NumberText& text);
    // A string's content after its opening quote, up to and with its closing quote. Returns a
    // view of the text, or of _decoded when the string holds escapes.
    std::string_view stringContent();
    void decodeEscape();
    void checkUtf8Sequence();

    std::string_view _text;
    std::size_t _at = 0;
    bool _containerOpened = false;
    std::string _decoded;
};

// The steps taken for every token are defined here, so that the readers walking large stored
// texts call no function for them.

inline void JsonCursor::expect(char c, const char* problem) {
    skipWhiteSpace();
    if (_at >= _text.size() || _text[_at] != c)
        fail(problem);
    ++_at;
}

inline JsonCursor::Kind JsonCursor::peek() {
    skipWhiteSpace();
    if (_at >= _text.size())
        fail("a value is missing at the end of the text");
    switch (_text[_at]) {
    case '{':
        return Kind::Object;
    case '[':
        return Kind::Array;
    case '"':
        return Kind::String;
    case 't':
        return Kind::True;
    case 'f':
        return Kind::False;
    case 'n':
        return Kind::Null;
    default:
        if (_text[_at] == '-' || (_text[_at] >= '0' && _text[_at] <= '9'))
            return Kind::Number;
    }
    fail("no value starts here");
}

inline void JsonCursor::beginObject() {
    expect('{', "an object was expected");
    _containerOpened = true;
}

inline bool JsonCursor::nextEntry(char close, const char* problem) {
    skipWhiteSpace();
    const bool first = _containerOpened;
    _containerOpened = false;
    if (_at < _text.size() && _text[_at] == close) {
        ++_at;
        return false;
    }
    if (!first)
        expect(',', problem);
    return true;
}

inline bool JsonCursor::nextMember(std::string_view& key) {
    if (!nextEntry('}', "a comma or \"}\" was expected"))
        return false;
    skipWhiteSpace();
    if (_at >= _text.size() || _text[_at] != '"')
        fail("a member name was expected");
    ++_at;
    key = stringContent();
    expect(':', "a colon was expected after the member name");
    return true;
}

inline void JsonCursor::beginArray() {
    expect('[', "an array was expected");
    _containerOpened = true;
}

inline bool JsonCursor::nextElement() {
    return nextEntry(']', "a comma or \"]\" was expected");
}

inline void JsonCursor::expectKind(Kind kind, const char* expected) {
    if (peek() != kind)
        failKind(expected);
}

inline std::string_view JsonCursor::string() {
    expectKind(Kind::String, "a text");
    ++_at;
    return stringContent();
}

inline std::optional<std::string_view> JsonCursor::stringOrNull() {
    if (peek() == Kind::Null) {
        null();
        return std::nullopt;
    }
    return string();
}

inline std::int64_t JsonCursor::integer() {
    switch (peek()) {
    case Kind::Number:
        return numberHere().toInt64();
    case Kind::True:
    case Kind::False:
        return boolean() ? 1 : 0;
    default:
        return number().toInt64(); // throws: not a number
    }
}

inline double JsonCursor::floating() {
    expectKind(Kind::Number, "a number");
    return numberHere().toDouble();
}

inline std::optional<double> JsonCursor::floatingOrNull() {
    if (peek() == Kind::Null) {
        literal("null");
        return std::nullopt;
    }
    return floating();
}

// The problems of the values read under the keys of one object, whose keys may repeat: as in a
// JSON tree only a key's last value counts, so its problem stands until a later value under the
// same key reads well. Costs a check per value while no value has a problem.
template <typename Key> class KeyProblems {
public:
    // What reading the value under key gave (JsonCursor::readOrProblem).
    void note(const Key& key, std::optional<std::string> problem) {
        if (!problem && _problems.empty())
            return;
        const auto known = std::find_if(_problems.begin(), _problems.end(),
                                        [&key](const auto& entry) { return entry.first == key; });
        if (known != _problems.end())
            _problems.erase(known);
        if (problem)
            _problems.emplace_back(key, std::move(*problem));
    }
    // Throws the first problem that stands.
    void raise() const {
        if (!_problems.empty())
            throw JsonShapeError(_problems.front().second);
    }

private:
    std::vector<std::pair<Key, std::string>> _problems;
};

template <typename Read> std::optional<std::string> JsonCursor::readOrProblem(Read read) {
    const std::size_t start = _at;
    try {
        read();
        return std::nullopt;
    } catch (const JsonShapeError& error) {
        _at = start;
        skip();
        return error.what();
    }
}

} // namespace velmar
