#include "busdb/json_pretty_writer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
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

void JsonPrettyWriter::newLine(int depth) {
    _out.append('\n');
    _out.append(qsizetype(depth) * 2, ' ');
}

void JsonPrettyWriter::beginElement() {
    if (_afterKey) {
        _afterKey = false;
        return;
    }
    if (_depth == 0)
        return;
    if (_hasElements[_depth - 1])
        _out.append(',');
    _hasElements[_depth - 1] = true;
    newLine(_depth);
}

void JsonPrettyWriter::open(char bracket) {
    beginElement();
    _out.append(bracket);
    _hasElements[_depth] = false;
    ++_depth;
}

void JsonPrettyWriter::close(char bracket) {
    --_depth;
    if (_hasElements[_depth])
        newLine(_depth);
    _out.append(bracket);
}

void JsonPrettyWriter::key(std::string_view name) {
    beginElement();
    string(name);
    _out.append(": ");
    _afterKey = true;
}

void JsonPrettyWriter::key(QStringView name) {
    beginElement();
    string(name);
    _out.append(": ");
    _afterKey = true;
}

void JsonPrettyWriter::value(qint64 number) {
    beginElement();
    std::array<char, 24> buffer;
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number).ptr;
    _out.append(buffer.data(), end - buffer.data());
}

void JsonPrettyWriter::value(double number) {
    beginElement();
    if (!std::isfinite(number)) {
        _out.append("null");
        return;
    }
    // nlohmann's own conversion, so that every double reads as the tree's dump writes it.
    std::array<char, 64> buffer;
    const char* end =
        nlohmann::detail::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
    _out.append(buffer.data(), end - buffer.data());
}

void JsonPrettyWriter::value(bool flag) {
    beginElement();
    _out.append(flag ? "true" : "false");
}

void JsonPrettyWriter::nullValue() {
    beginElement();
    _out.append("null");
}

void JsonPrettyWriter::value(std::string_view text) {
    beginElement();
    string(text);
}

void JsonPrettyWriter::value(QStringView text) {
    beginElement();
    string(text);
}

void JsonPrettyWriter::string(std::string_view utf8) {
    _out.append('"');
    std::array<char, 6> buffer;
    size_t plainFrom = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const std::string_view escape = escapeOf(static_cast<unsigned char>(utf8[i]), buffer);
        if (escape.empty())
            continue;
        _out.append(utf8.data() + plainFrom, qsizetype(i - plainFrom));
        _out.append(escape.data(), qsizetype(escape.size()));
        plainFrom = i + 1;
    }
    _out.append(utf8.data() + plainFrom, qsizetype(utf8.size() - plainFrom));
    _out.append('"');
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
    const qsizetype at = _out.size();
    _out.resize(at + length);
    char* out = _out.data() + at;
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
    *out = '"';
}

} // namespace velmar
