#include "busdb/json_cursor.h"

#include "busdb/utf8_append.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace velmar {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Stored text is indented: a third of it is runs of blanks and line breaks, and most of the
// rest is plain ASCII text in quotes. Both are passed over sixteen bytes at a time; the bytes
// left before the end of the text are looked at one by one.
#ifdef __SSE2__
unsigned maskOf(__m128i matches) {
    return unsigned(_mm_movemask_epi8(matches));
}

__m128i block(const char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
#endif

const char* whiteSpaceRunEnd(const char* at, const char* const end) {
#ifdef __SSE2__
    while (end - at >= 16) {
        const __m128i bytes = block(at);
        const __m128i blank =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t'))));
        const unsigned other = ~maskOf(blank) & 0xFFFFu;
        if (other != 0)
            return at + std::countr_zero(other);
        at += 16;
    }
#endif
    while (at != end && isWhiteSpace(*at))
        ++at;
    return at;
}

// The end of a run of string bytes that stand for themselves: printable ASCII other than the
// quote and the backslash.
[[gnu::always_inline]] inline const char* plainRunEnd(const char* at, const char* const end) {
#ifdef __SSE2__
    while (end - at >= 16) {
        const __m128i bytes = block(at);
        // Compared as signed bytes, control characters and bytes from 0x80 up are below 0x20.
        const __m128i special =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))),
                         _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)));
        if (const unsigned found = maskOf(special); found != 0)
            return at + std::countr_zero(found);
        at += 16;
    }
#endif
    while (at != end && static_cast<unsigned char>(*at) >= 0x20 &&
           static_cast<unsigned char>(*at) < 0x80 && *at != '"' && *at != '\\')
        ++at;
    return at;
}

bool isContinuation(unsigned char c, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return c >= low && c <= high;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Whole numbers of up to 18 digits fit a signed 64-bit integer; up to 15 digits are exact as
// a double, and so is every power of ten up to 10^15.
constexpr int maxExactIntegerDigits = 18;
constexpr int maxExactDecimalDigits = 15;
constexpr double powersOfTen[maxExactDecimalDigits + 1] = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Whether a number's first significant digit, with the exponent applied, stands below the units
// place. Only a number that a double cannot hold is asked: it is then too small rather than too
// large. The text is a JSON number with a digit other than 0.
bool belowOne(const char* at, const char* const last) {
    if (*at == '-')
        ++at;
    const char* const integerEnd = std::find_if(at, last, [](char c) { return !isDigit(c); });
    const char* const exponentMark =
        std::find_if(integerEnd, last, [](char c) { return c == 'e' || c == 'E'; });
    // The decimal place of the first digit other than 0: 0 for the units.
    std::int64_t place = 0;
    if (const char* nonZero = std::find_if(at, integerEnd, [](char c) { return c != '0'; });
        nonZero != integerEnd) {
        place = integerEnd - nonZero - 1;
    } else {
        const char* const fraction = integerEnd + 1; // after the point
        place =
            -(std::find_if(fraction, exponentMark, [](char c) { return c != '0'; }) - fraction + 1);
    }
    std::int64_t exponent = 0;
    bool negativeExponent = false;
    for (const char* e = exponentMark + (exponentMark != last); e != last; ++e) {
        if (*e == '-' || *e == '+')
            negativeExponent = *e == '-';
        else // the texts are short, so a bound far beyond any double's range is enough
            exponent = std::min<std::int64_t>(exponent * 10 + (*e - '0'), std::int64_t(1) << 40);
    }
    return place + (negativeExponent ? -exponent : exponent) < 0;
}

} // namespace

JsonCursor::JsonCursor(std::string_view text) : _text(text) {}

void JsonCursor::fail(const char* problem) const {
    throw JsonSyntaxError("at byte " + std::to_string(_at) + ": " + problem);
}

void JsonCursor::skipWhiteSpaceRun() {
    _at = std::size_t(whiteSpaceRunEnd(_text.data() + _at, _text.data() + _text.size()) -
                      _text.data());
}

void JsonCursor::failKind(const char* expected) const {
    throw JsonShapeError(std::string(expected) + " was expected at byte " + std::to_string(_at));
}

std::string_view JsonCursor::stringContent() {
    const std::size_t start = _at;
    const char* const begin = _text.data();
    const char* const end = begin + _text.size();
    // Plain text, the usual case, is returned in place.
    for (;;) {
        _at = std::size_t(plainRunEnd(begin + _at, end) - begin);
        if (_at == _text.size())
            fail("a string is not closed");
        const auto c = static_cast<unsigned char>(_text[_at]);
        if (c == '"') {
            ++_at;
            return _text.substr(start, _at - 1 - start);
        }
        if (c == '\\')
            break;
        if (c < 0x20)
            fail("a control character stands in a string");
        checkUtf8Sequence();
    }
    _decoded.assign(_text.substr(start, _at - start));
    for (;;) {
        const std::size_t from = _at;
        _at = std::size_t(plainRunEnd(begin + _at, end) - begin);
        _decoded.append(_text.substr(from, _at - from));
        if (_at == _text.size())
            fail("a string is not closed");
        const auto c = static_cast<unsigned char>(_text[_at]);
        if (c == '"') {
            ++_at;
            return _decoded;
        }
        if (c == '\\') {
            decodeEscape();
            continue;
        }
        if (c < 0x20)
            fail("a control character stands in a string");
        const std::size_t sequence = _at;
        checkUtf8Sequence();
        _decoded.append(_text.substr(sequence, _at - sequence));
    }
}

// One UTF-8 sequence at _at, checked against the well-formed byte ranges (no overlong forms,
// no surrogates, nothing above U+10FFFF).
void JsonCursor::checkUtf8Sequence() {
    const auto at = [this](std::size_t k) {
        return _at + k < _text.size() ? static_cast<unsigned char>(_text[_at + k]) : 0;
    };
    const unsigned char lead = at(0);
    int length = 0;
    bool valid = false;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        valid = isContinuation(at(1));
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        valid = isContinuation(at(1), low, high) && isContinuation(at(2));
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        valid = isContinuation(at(1), low, high) && isContinuation(at(2)) && isContinuation(at(3));
    }
    if (!valid)
        fail("a string is not valid UTF-8");
    _at += std::size_t(length);
}

void JsonCursor::decodeEscape() {
    ++_at; // the backslash
    if (_at >= _text.size())
        fail("a string is not closed");
    const char c = _text[_at++];
    switch (c) {
    case '"':
    case '\\':
    case '/':
        _decoded += c;
        return;
    case 'b':
        _decoded += '\b';
        return;
    case 'f':
        _decoded += '\f';
        return;
    case 'n':
        _decoded += '\n';
        return;
    case 'r':
        _decoded += '\r';
        return;
    case 't':
        _decoded += '\t';
        return;
    case 'u':
        break;
    default:
        fail("a string holds an unknown escape");
    }
    const auto hex4 = [this] {
        if (_at + 4 > _text.size())
            fail("a \\u escape is cut short");
        std::uint32_t value = 0;
        for (int k = 0; k < 4; ++k) {
            const int digit = hexValue(_text[_at++]);
            if (digit < 0)
                fail("a \\u escape holds a character that is not hexadecimal");
            value = value * 16 + std::uint32_t(digit);
        }
        return value;
    };
    std::uint32_t codePoint = hex4();
    if (codePoint >= 0xDC00 && codePoint <= 0xDFFF)
        fail("a low surrogate escape has no high surrogate before it");
    if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
        if (_text.substr(_at, 2) != "\\u")
            fail("a high surrogate escape has no low surrogate after it");
        _at += 2;
        const std::uint32_t low = hex4();
        if (low < 0xDC00 || low > 0xDFFF)
            fail("a high surrogate escape has no low surrogate after it");
        codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
    }
    appendUtf8(_decoded, codePoint);
}

JsonNumber JsonCursor::number() {
    expectKind(Kind::Number, "a number");
    return numberHere();
}

JsonCursor::NumberText JsonCursor::numberText() {
    NumberText number;
    number.first = _text.data() + _at;
    const char* const textEnd = _text.data() + _text.size();
    const char* at = number.first;
    const auto failAt = [&](const char* problem) {
        _at = std::size_t(at - _text.data());
        fail(problem);
    };
    const auto readDigits = [&](bool intoValue) {
        const char* const from = at;
        for (; at != textEnd && isDigit(*at); ++at)
            if (intoValue)
                number.digits = number.digits * 10 + std::uint64_t(*at - '0');
        if (intoValue)
            number.digitCount += int(at - from);
        return at != from;
    };
    number.negative = at != textEnd && *at == '-';
    if (number.negative)
        ++at;
    if (at != textEnd && *at == '0')
        ++at;
    else if (!readDigits(true))
        failAt("a number has no digits");
    if (at != textEnd && *at == '.') {
        ++at;
        number.whole = false;
        const int before = number.digitCount;
        if (!readDigits(true))
            failAt("a number has no digits after its decimal point");
        number.fractionDigits = number.digitCount - before;
    }
    if (at != textEnd && (*at == 'e' || *at == 'E')) {
        ++at;
        number.whole = false;
        number.exponent = true;
        if (at != textEnd && (*at == '+' || *at == '-'))
            ++at;
        if (!readDigits(false))
            failAt("a number has no digits in its exponent");
    }
    _at = std::size_t(at - _text.data());
    number.last = at;
    return number;
}

JsonNumber JsonCursor::numberOf(const NumberText& text) {
    JsonNumber number;
    if (text.whole && text.digitCount <= maxExactIntegerDigits) {
        if (text.negative) {
            number.integer = -std::int64_t(text.digits);
        } else {
            number.kind = JsonNumber::Kind::Unsigned;
            number.unsignedInteger = text.digits;
        }
        return number;
    }
    if (text.whole) {
        if (text.negative) {
            if (std::from_chars(text.first, text.last, number.integer).ec == std::errc())
                return number;
        } else if (std::from_chars(text.first, text.last, number.unsignedInteger).ec ==
                   std::errc()) {
            number.kind = JsonNumber::Kind::Unsigned;
            return number;
        }
    }
    number.kind = JsonNumber::Kind::Float;
    // Both the digits as an integer and the power of ten are exact doubles here, so the one
    // division rounds exactly as the general conversion does.
    if (!text.exponent && text.digitCount <= maxExactDecimalDigits) {
        const double value = double(text.digits) / powersOfTen[text.fractionDigits];
        number.floating = text.negative ? -value : value;
        return number;
    }
    const auto [end, error] = std::from_chars(text.first, text.last, number.floating);
    if (error == std::errc::result_out_of_range) {
        // Too small for a double reads as zero, too large is no JSON number.
        if (!belowOne(text.first, text.last))
            fail("a number is too large for a double");
        number.floating = text.negative ? -0.0 : 0.0;
    } else if (error != std::errc() || end != text.last || !std::isfinite(number.floating)) {
        fail("a number cannot be read");
    }
    return number;
}

void JsonCursor::literal(std::string_view word) {
    if (_text.substr(_at, word.size()) != word)
        fail("a value is misspelt");
    _at += word.size();
}

bool JsonCursor::boolean() {
    if (peek() == Kind::True) {
        literal("true");
        return true;
    }
    expectKind(Kind::False, "true or false");
    literal("false");
    return false;
}

void JsonCursor::null() {
    expectKind(Kind::Null, "null");
    literal("null");
}

std::string_view JsonCursor::skip() {
    // Nesting is followed with a count, not recursion, so deep text cannot exhaust the stack.
    // Opening marks are remembered to match the closing ones.
    std::string open;
    std::string_view key;
    skipWhiteSpace();
    const std::size_t start = _at;
    do {
        if (!open.empty()) {
            const bool more = open.back() == '{' ? nextMember(key) : nextElement();
            if (!more) {
                open.pop_back();
                continue;
            }
        }
        // peek() has told the kind and stands on the value's first byte.
        switch (peek()) {
        case Kind::Object:
        case Kind::Array:
            open += _text[_at++];
            _containerOpened = true;
            break;
        case Kind::String:
            ++_at;
            stringContent();
            break;
        case Kind::Number:
            numberHere();
            break;
        case Kind::True:
            literal("true");
            break;
        case Kind::False:
            literal("false");
            break;
        case Kind::Null:
            literal("null");
            break;
        }
    } while (!open.empty());
    return _text.substr(start, _at - start);
}

void JsonCursor::finish() {
    skipWhiteSpace();
    // A NUL byte ends the text, as nlohmann's parser (and so the tree reader) reads it.
    if (_at != _text.size() && _text[_at] != '\0')
        fail("text follows the value");
}

} // namespace velmar
