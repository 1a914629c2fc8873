#include "busdb/dbc_line_index.h"

#include "busdb/dbc_file_parser.h"
#include "busdb/dbc_line_fields.h"
#include "busdb/latin1_view.h"

#include <algorithm>
#include <cstring>

namespace velmar {

namespace {

constexpr QLatin1StringView busTypePrefix("BA_ \"BusType\"");
constexpr QLatin1StringView baudratePrefix("BA_ \"Baudrate\"");
constexpr QLatin1StringView signalStartPrefix("BA_ \"GenSigStartValue\" SG_ ");
constexpr QLatin1StringView messageStartPrefix("BA_ \"GenMsgStartValue\" BO_ ");
constexpr QLatin1StringView attributePrefix("BA_ ");
constexpr QLatin1StringView attributeMessageMark(" BO_ ");
constexpr QLatin1StringView commentPrefix("CM_ SG_ ");
constexpr QLatin1StringView valuePrefix("VAL_ ");
constexpr QLatin1StringView valueTypePrefix("SIG_VALTYPE_ ");

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

QLatin1StringView withoutIndent(QLatin1StringView line) {
    qsizetype i = 0;
    while (i < line.size() && isBlank(line.data()[i]))
        ++i;
    return line.sliced(i);
}

// The word of text that starts at from and ends before the next blank (or ";" when
// stopAtSemicolon); from is moved past it.
QLatin1StringView word(QLatin1StringView text, qsizetype& from, bool stopAtSemicolon) {
    const qsizetype start = from;
    while (from < text.size() && !isBlank(text.data()[from]) &&
           !(stopAtSemicolon && text.data()[from] == ';'))
        ++from;
    return text.sliced(start, from - start);
}

// "<id> <name><rest>" after a prefix: the id, the name and the rest.
struct IdNameRest {
    QLatin1StringView id;
    QLatin1StringView name;
    QLatin1StringView rest;
};

std::optional<IdNameRest> splitIdName(QLatin1StringView text) {
    qsizetype position = 0;
    const QLatin1StringView id = word(text, position, false);
    if (id.isEmpty() || position >= text.size())
        return std::nullopt;
    while (position < text.size() && isBlank(text.data()[position]))
        ++position;
    const QLatin1StringView name = word(text, position, true);
    if (name.isEmpty())
        return std::nullopt;
    return IdNameRest{id, name, text.sliced(position)};
}

// The first line for a key wins.
template <typename Value> void setFirst(std::optional<Value>& field, const Value& value) {
    if (!field)
        field = value;
}

[[noreturn]] void refuseFile(const QString& fileName, const QString& reason) {
    throw DbcParseError(
        QStringLiteral("The DBC file %1 cannot be read: %2").arg(fileName, reason).toStdString());
}

} // namespace

QString decodedText(QLatin1StringView bytes, DbcTextEncoding encoding) {
    return encoding == DbcTextEncoding::Utf8 ? QString::fromUtf8(bytes.data(), bytes.size())
                                             : bytes.toString();
}

DbcLineIndex::DbcLineIndex(const QString& fileName, bool isPath, std::pmr::memory_resource* memory)
    : _lines(memory), _signals(memory), _messages(memory), _attributeLinks(memory) {
    readText(fileName, isPath);
    splitLines(isPath);
    index();
}

void DbcLineIndex::readText(const QString& fileName, bool isPath) {
    if (!isPath) {
        // The text itself (the demo database).
        const bool latin1 = std::all_of(fileName.begin(), fileName.end(),
                                        [](QChar c) { return c.unicode() <= 0xFF; });
        _encoding = latin1 ? DbcTextEncoding::Latin1 : DbcTextEncoding::Utf8;
        _bytes = latin1 ? fileName.toLatin1() : fileName.toUtf8();
        _text = QLatin1StringView(_bytes);
        return;
    }
    _file.setFileName(fileName);
    if (!_file.open(QIODevice::ReadOnly))
        refuseFile(fileName, _file.errorString());
    // Mapped rather than copied, when the file allows: the reader only ever reads the bytes.
    const qint64 fileSize = _file.size();
    const uchar* mapped = fileSize > 0 ? _file.map(0, fileSize) : nullptr;
    if (mapped) {
        _text = QLatin1StringView(reinterpret_cast<const char*>(mapped), qsizetype(fileSize));
        return;
    }
    _bytes = _file.readAll();
    if (_file.error() != QFileDevice::NoError)
        refuseFile(fileName, _file.errorString());
    _text = QLatin1StringView(_bytes);
}

// A file's lines end at "\n", "\r\n" or "\r", without an empty last line; the given text's at
// "\n" only, its last line always kept.
void DbcLineIndex::splitLines(bool crEndsLines) {
    const char* const begin = _text.begin();
    const char* const end = _text.end();
    const bool carriageReturns =
        crEndsLines && std::memchr(begin, '\r', size_t(_text.size())) != nullptr;
    // Room for every line at once: a list that grows is copied to fresh memory.
    _lines.reserve(size_t(std::count(begin, end, '\n')) +
                   (carriageReturns ? size_t(std::count(begin, end, '\r')) : 0) + 1);
    const char* start = begin;
    if (!carriageReturns) {
        for (const char* at;
             (at = static_cast<const char*>(std::memchr(start, '\n', size_t(end - start)))) !=
             nullptr;
             start = at + 1)
            _lines.emplace_back(start, at);
    } else {
        for (const char* at = begin; at < end; ++at) {
            const char c = *at;
            if (c != '\n' && c != '\r')
                continue;
            _lines.emplace_back(start, at);
            if (c == '\r' && at + 1 < end && at[1] == '\n')
                ++at;
            start = at + 1;
        }
    }
    if (!crEndsLines || start < end)
        _lines.emplace_back(start, end);
}

// Sizes the tables for the lines that may fill them, so that they never grow (a grown table is
// built anew, on fresh memory), and counts the message and signal lines.
void DbcLineIndex::reserveTables() {
    qsizetype attributes = 0;
    qsizetype signalLines = 0;
    for (const QLatin1StringView indented : std::as_const(_lines)) {
        _messageLineCount += dbc_line_fields::isMessageLine(indented);
        _signalLineCount += dbc_line_fields::isSignalLine(indented);
        const QLatin1StringView line = withoutIndent(indented);
        const bool attribute = latin1::startsWith(line, attributePrefix);
        attributes += attribute;
        signalLines += attribute || latin1::startsWith(line, commentPrefix) ||
                       latin1::startsWith(line, valuePrefix) ||
                       latin1::startsWith(line, valueTypePrefix);
    }
    _signals.reserve(signalLines);
    _messages.reserve(attributes);
    _attributeLinks.reserve(size_t(attributes));
}

void DbcLineIndex::index() {
    reserveTables();
    for (int number = 0; number < int(_lines.size()); ++number) {
        const QLatin1StringView line = withoutIndent(_lines[size_t(number)]);
        if (latin1::startsWith(line, attributePrefix)) {
            if (!_busType && latin1::startsWith(line, busTypePrefix))
                _busType = decodedText(line.sliced(busTypePrefix.size()), _encoding);
            if (!_baudrate && latin1::startsWith(line, baudratePrefix))
                _baudrate = decodedText(line.sliced(baudratePrefix.size()), _encoding);
            if (latin1::startsWith(line, signalStartPrefix)) {
                if (const auto parts = splitIdName(line.sliced(signalStartPrefix.size())))
                    setFirst(_signals[SignalKey{parts->id, parts->name}].startValue, parts->rest);
            }
            if (latin1::startsWith(line, messageStartPrefix)) {
                const QLatin1StringView rest = line.sliced(messageStartPrefix.size());
                qsizetype position = 0;
                const QLatin1StringView id = word(rest, position, false);
                if (position < rest.size())
                    setFirst(_messages[id].startValue, rest.sliced(position + 1));
            }
            const qsizetype mark = latin1::find(line, attributeMessageMark);
            if (mark >= 0) {
                qsizetype position = mark + attributeMessageMark.size();
                const QLatin1StringView rawId = word(line, position, false);
                if (position < line.size()) {
                    MessageLines& message = _messages[rawId];
                    const int link = int(_attributeLinks.size());
                    _attributeLinks.push_back({number, -1});
                    if (message.lastAttribute >= 0)
                        _attributeLinks[size_t(message.lastAttribute)].next = link;
                    else
                        message.firstAttribute = link;
                    message.lastAttribute = link;
                }
            }
        } else if (latin1::startsWith(line, commentPrefix)) {
            if (const auto parts = splitIdName(line.sliced(commentPrefix.size())))
                setFirst(_signals[SignalKey{parts->id, parts->name}].commentLine, number);
        } else if (latin1::startsWith(line, valuePrefix)) {
            if (const auto parts = splitIdName(line.sliced(valuePrefix.size()))) {
                setFirst(_signals[SignalKey{parts->id, parts->name}].valueTable, parts->rest);
                _valueTableTextSize += parts->rest.size();
            }
        } else if (latin1::startsWith(line, valueTypePrefix)) {
            // "SIG_VALTYPE_ <id> <signal> : <1 float | 2 double>;"
            if (const auto parts = splitIdName(line.sliced(valueTypePrefix.size()))) {
                QLatin1StringView type = latin1::trimmed(parts->rest);
                if (latin1::startsWith(type, ':'))
                    type = latin1::trimmed(type.sliced(1));
                setFirst(_signals[SignalKey{parts->id, parts->name}].valueType,
                         type.isEmpty() ? '\0' : type.front().toLatin1());
            }
        }
    }
}

const DbcLineIndex::SignalLines* DbcLineIndex::signalLines(QLatin1StringView id,
                                                           QLatin1StringView signal) const {
    return _signals.find(SignalKey{id, signal});
}

const DbcLineIndex::MessageLines* DbcLineIndex::messageLines(QLatin1StringView id) const {
    return _messages.find(id);
}

size_t qHash(const DbcLineIndex::SignalKey& key, size_t seed) {
    return qHashBits(key.name.data(), size_t(key.name.size()),
                     qHashBits(key.id.data(), size_t(key.id.size()), seed));
}

} // namespace velmar
