#include "busdb/json_pretty_writer.h"

#include "platform/huge_pages.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace velmar {

namespace {

// How the bytes of a text stand for characters: UTF-8 bytes from 0x80 on are written as they
// are, ISO-8859-1 ones become two bytes of UTF-8.
enum class Encoding { Utf8, Latin1 };

constexpr char hexDigits[] = "0123456789abcdef";

// The escape of a byte that cannot stand in a JSON string as it is, the way nlohmann writes it.
char* escape(unsigned char c, char* out) {
    char named = 0;
    switch (c) {
    case '\b':
        named = 'b';
        break;
    case '\t':
        named = 't';
        break;
    case '\n':
        named = 'n';
        break;
    case '\f':
        named = 'f';
        break;
    case '\r':
        named = 'r';
        break;
    case '"':
    case '\\':
        named = char(c);
        break;
    default:
        break;
    }
    *out++ = '\\';
    if (named != 0) {
        *out++ = named;
        return out;
    }
    const char code[] = {'u', '0', '0', hexDigits[c >> 4], hexDigits[c & 0xF]};
    return std::copy(std::begin(code), std::end(code), out);
}

// One byte of text as a JSON string holds it.
template <Encoding encoding> char* put(unsigned char c, char* out) {
    if (encoding == Encoding::Latin1 && c >= 0x80) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return out + 2;
    }
    if (c < 0x20 || c == '"' || c == '\\')
        return escape(c, out);
    *out = char(c);
    return out + 1;
}

constexpr quint64 everyByte(quint8 byte) {
    return 0x0101010101010101ULL * byte;
}

// Whether any of eight bytes is below `limit` (at most 0x80). The subtraction wraps the lowest
// such byte around into its high bit, which the byte itself lacks; without one nothing borrows,
// and a difference with the high bit then comes from a byte that has it.
bool hasByteBelow(quint64 bytes, quint8 limit) {
    return ((bytes - everyByte(limit)) & ~bytes & everyByte(0x80)) != 0;
}

// Whether none of eight bytes needs more than its copy: no control character, quote or
// backslash, nor in ISO-8859-1 a byte from 0x80 on. Tests the eight at once.
template <Encoding encoding> bool arePlain(quint64 bytes) {
    if (encoding == Encoding::Latin1 && (bytes & everyByte(0x80)) != 0)
        return false;
    return !hasByteBelow(bytes, 0x20) && !hasByteBelow(bytes ^ everyByte('"'), 1) &&
           !hasByteBelow(bytes ^ everyByte('\\'), 1);
}

// Text as it stands in a JSON string, into room for its longest escaped form: eight plain bytes
// at a time are copied at once, other blocks byte by byte.
template <Encoding encoding> char* escaped(const char* from, const char* to, char* out) {
    if (to - from < 8) {
        for (; from != to; ++from)
            out = put<encoding>(uchar(*from), out);
        return out;
    }
    quint64 bytes;
    for (; to - from >= 8; from += 8) {
        std::memcpy(&bytes, from, 8);
        if (arePlain<encoding>(bytes)) {
            std::memcpy(out, &bytes, 8);
            out += 8;
        } else {
            for (int i = 0; i < 8; ++i)
                out = put<encoding>(uchar(from[i]), out);
        }
    }
    const auto rest = to - from;
    if (rest == 0)
        return out;
    // The last eight bytes overlap the block before. When they are plain, so are the block's last
    // bytes, which therefore stand as they are at the end of what it wrote: the eight are copied
    // over those.
    std::memcpy(&bytes, to - 8, 8);
    if (arePlain<encoding>(bytes)) {
        std::memcpy(out - (8 - rest), &bytes, 8);
        return out + rest;
    }
    for (; from != to; ++from)
        out = put<encoding>(uchar(*from), out);
    return out;
}

// The room text of `size` bytes or characters takes in a JSON string at most: quotes and six
// bytes per escaped character.
constexpr qsizetype quotedRoom(qsizetype size) {
    return 2 + 6 * size;
}

template <Encoding encoding> char* quoted(const char* from, const char* to, char* out) {
    *out++ = '"';
    out = escaped<encoding>(from, to, out);
    *out++ = '"';
    return out;
}

char* quoted(std::string_view utf8, char* out) {
    return quoted<Encoding::Utf8>(utf8.data(), utf8.data() + utf8.size(), out);
}

char* quoted(QLatin1StringView text, char* out) {
    return quoted<Encoding::Latin1>(text.data(), text.data() + text.size(), out);
}

// Text below U+0800 is encoded here in one pass, an escaped character taking six bytes at most
// and any other two; text with characters above goes through Qt's encoder, which also decides
// what an unpaired surrogate becomes.
bool hasOnlyShortCharacters(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x800; });
}

char* quotedShort(QStringView text, char* out) {
    *out++ = '"';
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c >= 0x80) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else {
            out = put<Encoding::Utf8>(uchar(c), out);
        }
    }
    *out++ = '"';
    return out;
}

// A finite double in the layout of nlohmann's dump: the shortest digits that read back as the
// same double, as a plain decimal while its point stands from four places below the units up to
// fifteen digits before them ("0.0001", "100000000000000.0": a whole number keeps ".0"), else in
// the scientific form with a signed exponent of at least two digits ("1e-05", "1.5e+300").
// Returns the end of the text; needs 25 bytes of room.
char* shortestDecimal(double number, char* out) {
    if (number == 0) {
        constexpr std::string_view positive = "0.0", negative = "-0.0";
        const std::string_view zero = std::signbit(number) ? negative : positive;
        return std::copy(zero.begin(), zero.end(), out);
    }
    // "-d.ddde+XX": the scientific form is already the layout of the largest and smallest.
    constexpr int longest = 24;
    char* const end = std::to_chars(out, out + longest, number, std::chars_format::scientific).ptr;
    char* const first = out + (number < 0);
    char* const exponentMark = std::find(first, end, 'e');
    int exponent = 0;
    std::from_chars(exponentMark + 1 + (exponentMark[1] == '+'), end, exponent);
    // The place of the decimal point after the digits' start.
    const int point = exponent + 1;
    if (point <= -4 || point > 15)
        return end;
    // The digits without their point.
    char digits[17];
    char* digitsEnd = std::copy(first, std::min(first + 1, exponentMark), digits);
    if (first + 1 < exponentMark)
        digitsEnd = std::copy(first + 2, exponentMark, digitsEnd);
    const int count = int(digitsEnd - digits);
    char* at = first;
    if (point <= 0) {
        *at++ = '0';
        *at++ = '.';
        at = std::fill_n(at, -point, '0');
        return std::copy(digits, digitsEnd, at);
    }
    if (count <= point) {
        at = std::copy(digits, digitsEnd, at);
        at = std::fill_n(at, point - count, '0');
        *at++ = '.';
        *at++ = '0';
        return at;
    }
    at = std::copy(digits, digits + point, at);
    *at++ = '.';
    return std::copy(digits + point, digitsEnd, at);
}

std::string_view viewOf(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), size_t(bytes.size()));
}

} // namespace

JsonPrettyWriter::JsonPrettyWriter(QByteArray& out) : _out(out) {
    const qsizetype written = out.size();
    // The array's whole capacity becomes writable; its pages are touched only as they are
    // written.
    _out.resize(std::max(_out.capacity(), written + 64));
    _position = _out.data() + written;
    _end = _out.data() + _out.size();
}

void JsonPrettyWriter::finish() {
    _out.resize(_position - _out.constData());
    _end = _position = _out.data() + _out.size();
}

void JsonPrettyWriter::grow(qsizetype size) {
    const qsizetype written = _position - _out.constData();
    _out.resize(std::max(2 * _out.size(), written + size));
    // A large text's fresh pages are huge pages too; its mapping was moved, not copied, when the
    // advice already covered it.
    if (std::size_t(_out.capacity()) >= HUGE_PAGE_SIZE)
        adviseHugePages(_out.data(), std::size_t(_out.capacity()));
    _position = _out.data() + written;
    _end = _out.data() + _out.size();
}

inline char* JsonPrettyWriter::lineBreak(char* out, int depth) {
    static constexpr auto lineBreaks = [] {
        std::array<char, 1 + 2 * maxDepth> text;
        text.fill(' ');
        text[0] = '\n';
        return text;
    }();
    // The usual depths take one copy of a constant size.
    constexpr size_t fixedCopy = 32;
    const size_t length = 1 + 2 * size_t(depth);
    if (length <= fixedCopy)
        std::memcpy(out, lineBreaks.data(), fixedCopy);
    else
        std::memcpy(out, lineBreaks.data(), length);
    return out + length;
}

inline char* JsonPrettyWriter::beginElement(qsizetype size) {
    char* out = reserve(elementPrefixRoom + size);
    if (_afterKey) {
        _afterKey = false;
        return out;
    }
    if (_depth == 0)
        return out;
    bool& hasElements = _hasElements[_depth - 1];
    // The comma is written either way and kept after an earlier element only.
    *out = ',';
    out += hasElements;
    hasElements = true;
    return lineBreak(out, _depth);
}

void JsonPrettyWriter::open(char bracket) {
    if (_depth == maxDepth)
        throw std::length_error("JSON text nested deeper than " + std::to_string(maxDepth) +
                                " levels is not written");
    char* out = beginElement(1);
    *out++ = bracket;
    _position = out;
    _hasElements[_depth] = false;
    ++_depth;
}

void JsonPrettyWriter::close(char bracket) {
    --_depth;
    char* out = reserve(elementPrefixRoom + 1);
    if (_hasElements[_depth])
        out = lineBreak(out, _depth);
    *out++ = bracket;
    _position = out;
}

void JsonPrettyWriter::endKey(char* out) {
    out[0] = ':';
    out[1] = ' ';
    _position = out + 2;
    _afterKey = true;
}

void JsonPrettyWriter::key(const JsonKey& name) {
    char* out = beginElement(qsizetype(name.text().size()));
    std::memcpy(out, name.text().data(), name.text().size());
    _position = out + name.length();
    _afterKey = true;
}

void JsonPrettyWriter::key(std::string_view name) {
    endKey(quoted(name, beginElement(quotedRoom(qsizetype(name.size())) + 2)));
}

void JsonPrettyWriter::key(QStringView name) {
    if (!hasOnlyShortCharacters(name))
        return key(viewOf(name.toUtf8()));
    endKey(quotedShort(name, beginElement(quotedRoom(name.size()) + 2)));
}

void JsonPrettyWriter::key(QLatin1StringView name) {
    endKey(quoted(name, beginElement(quotedRoom(name.size()) + 2)));
}

void JsonPrettyWriter::literalValue(std::string_view text) {
    char* out = beginElement(qsizetype(text.size()));
    _position = std::copy(text.begin(), text.end(), out);
}

void JsonPrettyWriter::value(qint64 number) {
    constexpr qsizetype longest = 20; // "-9223372036854775808"
    char* out = beginElement(longest);
    _position = std::to_chars(out, out + longest, number).ptr;
}

void JsonPrettyWriter::value(double number) {
    if (!std::isfinite(number))
        return literalValue("null");
    const auto bits = std::bit_cast<quint64>(number);
    RecentNumber& recent = _recentNumbers[(bits * 0x9E3779B97F4A7C15ULL) >> 60];
    if (recent.length == 0 || recent.bits != bits) {
        const char* end = shortestDecimal(number, recent.text.data());
        recent.bits = bits;
        recent.length = quint8(end - recent.text.data());
    }
    // The whole buffer in one copy of a constant size; the length says how much of it counts.
    char* out = beginElement(qsizetype(recent.text.size()));
    std::memcpy(out, recent.text.data(), recent.text.size());
    _position = out + recent.length;
}

void JsonPrettyWriter::value(bool flag) {
    literalValue(flag ? "true" : "false");
}

void JsonPrettyWriter::nullValue() {
    literalValue("null");
}

void JsonPrettyWriter::value(std::string_view text) {
    _position = quoted(text, beginElement(quotedRoom(qsizetype(text.size()))));
}

void JsonPrettyWriter::value(QStringView text) {
    if (!hasOnlyShortCharacters(text))
        return value(viewOf(text.toUtf8()));
    _position = quotedShort(text, beginElement(quotedRoom(text.size())));
}

void JsonPrettyWriter::value(QLatin1StringView text) {
    _position = quoted(text, beginElement(quotedRoom(text.size())));
}

void JsonPrettyWriter::beginString() {
    char* out = beginElement(1);
    *out++ = '"';
    _position = out;
}

void JsonPrettyWriter::stringPart(std::string_view utf8) {
    reserve(quotedRoom(qsizetype(utf8.size())));
    _position = escaped<Encoding::Utf8>(utf8.data(), utf8.data() + utf8.size(), _position);
}

void JsonPrettyWriter::stringPart(QLatin1StringView text) {
    reserve(quotedRoom(text.size()));
    _position = escaped<Encoding::Latin1>(text.data(), text.data() + text.size(), _position);
}

void JsonPrettyWriter::endString() {
    *reserve(1) = '"';
    ++_position;
}

} // namespace velmar
