#include "busdb/json_pretty_writer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>

namespace velmar {

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

// The escape of one byte the way nlohmann writes it, or an empty view when it stands as it is.
std::string_view escapeOf(unsigned char c, std::array<char, 6>& buffer) {
    switch (c) {
    case '\b':
        return "\\b";
    case '\t':
        return "\\t";
    case '\n':
        return "\\n";
    case '\f':
        return "\\f";
    case '\r':
        return "\\r";
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    default:
        break;
    }
    if (c > 0x1F)
        return {};
    buffer = {'\\', 'u', '0', '0', hexDigits[c >> 4], hexDigits[c & 0xF]};
    return {buffer.data(), buffer.size()};
}

bool needsEscape(char16_t c) {
    return c < 0x20 || c == u'"' || c == u'\\';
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
    _position = _out.data() + written;
    _end = _out.data() + _out.size();
}

void JsonPrettyWriter::append(char c) {
    reserve(1);
    *_position++ = c;
}

void JsonPrettyWriter::append(std::string_view bytes) {
    reserve(qsizetype(bytes.size()));
    _position = std::copy(bytes.begin(), bytes.end(), _position);
}

void JsonPrettyWriter::keySeparator() {
    reserve(2);
    *_position++ = ':';
    *_position++ = ' ';
    _afterKey = true;
}

void JsonPrettyWriter::newLine(int depth) {
    reserve(1 + qsizetype(depth) * 2);
    *_position++ = '\n';
    _position = std::fill_n(_position, depth * 2, ' ');
}

void JsonPrettyWriter::beginElement() {
    if (_afterKey) {
        _afterKey = false;
        return;
    }
    if (_depth == 0)
        return;
    if (_hasElements[_depth - 1])
        append(',');
    _hasElements[_depth - 1] = true;
    newLine(_depth);
}

void JsonPrettyWriter::open(char bracket) {
    beginElement();
    append(bracket);
    _hasElements[_depth] = false;
    ++_depth;
}

void JsonPrettyWriter::close(char bracket) {
    --_depth;
    if (_hasElements[_depth])
        newLine(_depth);
    append(bracket);
}

void JsonPrettyWriter::key(std::string_view name) {
    beginElement();
    string(name);
    keySeparator();
}

void JsonPrettyWriter::key(QStringView name) {
    beginElement();
    string(name);
    keySeparator();
}

void JsonPrettyWriter::key(QLatin1StringView name) {
    beginElement();
    string(name);
    keySeparator();
}

void JsonPrettyWriter::value(qint64 number) {
    beginElement();
    std::array<char, 24> buffer;
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number).ptr;
    append(std::string_view(buffer.data(), size_t(end - buffer.data())));
}

void JsonPrettyWriter::value(double number) {
    beginElement();
    if (!std::isfinite(number)) {
        append("null");
        return;
    }
    const auto bits = std::bit_cast<quint64>(number);
    RecentNumber& recent = _recentNumbers[(bits * 0x9E3779B97F4A7C15ULL) >> 60];
    if (recent.length == 0 || recent.bits != bits) {
        // nlohmann's own conversion, so that every double reads as the tree's dump writes it.
        const char* end = nlohmann::detail::to_chars(
            recent.text.data(), recent.text.data() + recent.text.size(), number);
        recent.bits = bits;
        recent.length = quint8(end - recent.text.data());
    }
    append(std::string_view(recent.text.data(), recent.length));
}

void JsonPrettyWriter::value(bool flag) {
    beginElement();
    append(flag ? "true" : "false");
}

void JsonPrettyWriter::nullValue() {
    beginElement();
    append("null");
}

void JsonPrettyWriter::value(std::string_view text) {
    beginElement();
    string(text);
}

void JsonPrettyWriter::value(QStringView text) {
    beginElement();
    string(text);
}

void JsonPrettyWriter::value(QLatin1StringView text) {
    beginElement();
    string(text);
}

// The text is written in one pass into room reserved for its longest escaped form.
void JsonPrettyWriter::string(std::string_view utf8) {
    reserve(2 + 6 * qsizetype(utf8.size()));
    char* out = _position;
    *out++ = '"';
    std::array<char, 6> buffer;
    for (const char byte : utf8) {
        const auto c = static_cast<unsigned char>(byte);
        if (needsEscape(c)) {
            const std::string_view escape = escapeOf(c, buffer);
            out = std::copy(escape.begin(), escape.end(), out);
        } else {
            *out++ = byte;
        }
    }
    *out++ = '"';
    _position = out;
}

// Text below U+0800 is encoded here in one pass without allocating; text with characters above
// goes through Qt's encoder, which also decides what an unpaired surrogate becomes.
void JsonPrettyWriter::string(QStringView text) {
    qsizetype length = 2;
    std::array<char, 6> buffer;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c >= 0x800) {
            const QByteArray utf8 = text.toUtf8();
            string(std::string_view(utf8.constData(), size_t(utf8.size())));
            return;
        }
        length += c >= 0x80 ? 2 : needsEscape(c) ? qsizetype(escapeOf(uchar(c), buffer).size()) : 1;
    }
    reserve(length);
    char* out = _position;
    *out++ = '"';
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c >= 0x80) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (needsEscape(c)) {
            const std::string_view escape = escapeOf(uchar(c), buffer);
            out = std::copy(escape.begin(), escape.end(), out);
        } else {
            *out++ = char(c);
        }
    }
    *out++ = '"';
    _position = out;
}

// ISO-8859-1 is the first 256 code points: a byte above 0x7F is two bytes of UTF-8, an escape
// at most six.
void JsonPrettyWriter::string(QLatin1StringView text) {
    reserve(2 + 6 * text.size());
    char* out = _position;
    *out++ = '"';
    std::array<char, 6> buffer;
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (c >= 0x80) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (needsEscape(c)) {
            const std::string_view escape = escapeOf(c, buffer);
            out = std::copy(escape.begin(), escape.end(), out);
        } else {
            *out++ = byte;
        }
    }
    *out++ = '"';
    _position = out;
}

} // namespace velmar
