#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QStringView>

#include <array>
#include <string_view>

namespace velmar {

// A key known when the program is built, quoted and followed by its ": " once, so that the many
// members written under it are not escaped one by one. Only a name of printable ASCII without
// quote or backslash compiles.
class JsonKey {
public:
    template <size_t size> consteval explicit JsonKey(const char (&name)[size]) {
        static_assert(size + 3 <= sizeof(_text), "a longer key goes through key(std::string_view)");
        _text[0] = '"';
        for (size_t i = 0; i + 1 < size; ++i) {
            if (name[i] < 0x20 || name[i] > 0x7E || name[i] == '"' || name[i] == '\\')
                throw "a key known in advance needs no escape";
            _text[i + 1] = name[i];
        }
        _text[size] = '"';
        _text[size + 1] = ':';
        _text[size + 2] = ' ';
        _length = size + 3;
    }

    // "\"<name>\": " at the start of a buffer of a constant size.
    const std::array<char, 32>& text() const { return _text; }
    size_t length() const { return _length; }

private:
    std::array<char, 32> _text{};
    size_t _length = 0;
};

// Writes JSON text straight into a byte array, laid out exactly as nlohmann's dump(2) lays out
// the same tree (two blanks per level, ": " after a key, "[]" and "{}" for empty containers,
// doubles in its layout and null for a non-finite one), so that a large stored file can be
// written without building a tree of every value first. A double's digits are the shortest that
// read back as it (std::to_chars); for about one double in 500
// nlohmann writes one digit more or another last digit, which reads back the same. The caller opens
// and closes the containers in a well-formed order; keys are the caller's to keep unique.
//
// The writer appends to `out` through a pointer of its own and sets the array's size when it is
// done (finish(), or its end of life): a caller that reserves the array's capacity beforehand
// gets the text written without a reallocation.
class JsonPrettyWriter {
public:
    explicit JsonPrettyWriter(QByteArray& out);
    ~JsonPrettyWriter() { finish(); }
    JsonPrettyWriter(const JsonPrettyWriter&) = delete;
    JsonPrettyWriter& operator=(const JsonPrettyWriter&) = delete;

    // Gives `out` the size of the text written so far.
    void finish();

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    // A member's key; its value follows.
    void key(const JsonKey& name);
    void key(std::string_view name);
    void key(QStringView name);
    void key(QLatin1StringView name);

    void value(qint64 number);
    void value(double number);
    void value(bool flag);
    void value(std::string_view text);
    void value(QStringView text);
    void value(QLatin1StringView text);
    void nullValue();

    // Keeps value(const char*) from choosing the bool overload.
    void value(const char* text) { value(std::string_view(text)); }

    // A string value put together from parts, without a copy of the whole: beginString(), a
    // stringPart() per part, endString(). Each part is escaped as value() escapes a text.
    void beginString();
    void stringPart(std::string_view utf8);
    void stringPart(QLatin1StringView text);
    void endString();

    // A member: its key and its value.
    template <typename Value> void member(std::string_view name, const Value& memberValue) {
        key(name);
        value(memberValue);
    }
    template <typename Value> void member(const JsonKey& name, const Value& memberValue) {
        key(name);
        value(memberValue);
    }

private:
    // Opening a container deeper than this throws std::length_error: no stored text nests so
    // deep, and the indentation and the marks of the open containers have room for no more.
    static constexpr int maxDepth = 32;
    // The most a separator, line break and indentation take before an element.
    static constexpr qsizetype elementPrefixRoom = 2 + 2 * maxDepth;

    void open(char bracket);
    void close(char bracket);
    // Reserves room for an element's prefix (separator, line break and indentation, or nothing
    // after a key) and `size` more bytes, writes the prefix and returns where the element goes.
    char* beginElement(qsizetype size);
    // "\n" and the indentation of depth; needs elementPrefixRoom - 1 bytes of room.
    static char* lineBreak(char* out, int depth);
    // ": " after a key; the value continues the line.
    void endKey(char* out);
    void literalValue(std::string_view text);
    // Room for `size` more bytes at _position.
    char* reserve(qsizetype size) {
        if (_end - _position < size)
            grow(size);
        return _position;
    }
    void grow(qsizetype size);

    QByteArray& _out;
    char* _position = nullptr;
    char* _end = nullptr;
    int _depth = 0;
    // Whether the container at each depth has an element yet.
    bool _hasElements[maxDepth] = {};
    // After a key the value continues the line.
    bool _afterKey = false;
    // The text of recently written doubles, by their bits: the factors, offsets and ranges of a
    // database's signals repeat, and the shortest form of a double costs far more to find than to
    // look up.
    struct RecentNumber {
        quint64 bits = 0;
        quint8 length = 0; // none yet
        std::array<char, 32> text;
    };
    std::array<RecentNumber, 16> _recentNumbers{};
};

} // namespace velmar
