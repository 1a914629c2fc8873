#pragma once

#include <QChar>
#include <QLatin1StringView>

#include <algorithm>
#include <cstring>

// Scanning helpers for ISO-8859-1 text kept as bytes. A DBC file is read as its own bytes and cut
// into views of them; these helpers give the views the character rules of QChar (white space,
// digits) without a conversion to UTF-16 per call.
namespace velmar::latin1 {

// White space as QChar::isSpace has it for the character of that byte (0x85 and 0xA0 included).
constexpr bool isSpace(char c) {
    return QChar::isSpace(char32_t(static_cast<unsigned char>(c)));
}

// No character above 0x7F is a decimal digit.
constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The position of c in text from `from`, -1 when absent. The texts searched are fields of a few
// characters, where a plain scan beats a call of the library's search.
inline qsizetype find(QLatin1StringView text, char c, qsizetype from = 0) {
    for (qsizetype i = std::max<qsizetype>(from, 0); i < text.size(); ++i)
        if (text.data()[i] == c)
            return i;
    return -1;
}

// The position of needle in text from `from`, -1 when absent; an empty needle is found at from.
inline qsizetype find(QLatin1StringView text, QLatin1StringView needle, qsizetype from = 0) {
    from = std::max<qsizetype>(from, 0);
    if (from > text.size())
        return -1;
    const char* end = text.end();
    const char* at = std::search(text.begin() + from, end, needle.begin(), needle.end());
    return at == end && !needle.isEmpty() ? -1 : at - text.data();
}

inline bool contains(QLatin1StringView text, char c) {
    return find(text, c) >= 0;
}

// The same characters. Compared here rather than by the view's own operator, which is a call
// into the library: the reader compares short texts hundreds of thousands of times.
inline bool equals(QLatin1StringView a, QLatin1StringView b) {
    return a.size() == b.size() &&
           (a.isEmpty() || std::memcmp(a.data(), b.data(), size_t(a.size())) == 0);
}

inline bool startsWith(QLatin1StringView text, QLatin1StringView prefix) {
    return text.size() >= prefix.size() &&
           (prefix.isEmpty() ||
            std::memcmp(text.data(), prefix.data(), size_t(prefix.size())) == 0);
}

constexpr bool startsWith(QLatin1StringView text, char c) {
    return !text.isEmpty() && text.front() == QLatin1Char(c);
}

constexpr bool endsWith(QLatin1StringView text, char c) {
    return !text.isEmpty() && text.back() == QLatin1Char(c);
}

// The text without white space (isSpace) at its ends.
constexpr QLatin1StringView trimmed(QLatin1StringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpace(text.data()[begin]))
        ++begin;
    while (end > begin && isSpace(text.data()[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace velmar::latin1
