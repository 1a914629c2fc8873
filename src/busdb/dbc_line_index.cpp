#include "busdb/dbc_line_index.h"

#include "busdb/dbc_file_parser.h"
#include "busdb/dbc_line_fields.h"
#include "busdb/latin1_view.h"

#include <QFile>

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

DbcLineIndex::LineKind kindOfLine(QLatin1StringView line) {
    using Kind = DbcLineIndex::LineKind;
    const QLatin1StringView text = withoutIndent(line);
    if (latin1::startsWith(text, attributePrefix))
        return Kind::Attribute;
    if (latin1::startsWith(text, commentPrefix))
        return Kind::SignalComment;
    if (latin1::startsWith(text, valuePrefix))
        return Kind::ValueTable;
    if (latin1::startsWith(text, valueTypePrefix))
        return Kind::SignalValueType;
    if (dbc_line_fields::isMessageLine(line))
        return Kind::Message;
    if (dbc_line_fields::isSignalLine(line))
        return Kind::Signal;
    return dbc_line_fields::isBlank(line) ? Kind::Blank : Kind::Other;
}

struct LineBreaks {
    size_t lineFeeds = 0;
    size_t carriageReturns = 0;
};

// The line feeds and carriage returns of a text in one pass, counted in blocks of a fixed size,
// which the compiler turns into vector instructions.
LineBreaks countLineBreaks(const char* at, const char* end) {
    constexpr std::ptrdiff_t blockSize = 64; // a byte holds the counts of a block
    LineBreaks breaks;
    for (; end - at >= blockSize; at += blockSize) {
        quint8 lineFeeds = 0;
        quint8 carriageReturns = 0;
        for (std::ptrdiff_t i = 0; i < blockSize; ++i) {
            lineFeeds += at[i] == '\n';
            carriageReturns += at[i] == '\r';
        }
        breaks.lineFeeds += lineFeeds;
        breaks.carriageReturns += carriageReturns;
    }
    for (; at != end; ++at) {
        breaks.lineFeeds += *at == '\n';
        breaks.carriageReturns += *at == '\r';
    }
    return breaks;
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
    : _memory(memory), _fileBlock(nullptr, BlockRelease{memory, 0}), _lines(memory), _kinds(memory),
      _signals(memory), _messages(memory), _attributeLinks(memory) {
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
    // Read, not mapped: a mapped file that shrinks while it is read (one still being written, one
    // on a network share) ends the process with a bus error.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        refuseFile(fileName, file.errorString());
    // Into the memory of the index, which the reader provides where the pages are at hand.
    const qint64 size = std::max<qint64>(file.size(), 0);
    _fileBlock = std::unique_ptr<char[], BlockRelease>(
        static_cast<char*>(_memory->allocate(size_t(size), 1)),
        BlockRelease{_memory, size_t(size)});
    const qint64 read = file.read(_fileBlock.get(), size);
    _bytes = QByteArray::fromRawData(_fileBlock.get(), qsizetype(std::max<qint64>(read, 0)));
    // A file that grew since its size was taken is read to its end (the array then holds a copy).
    if (read == size) {
        const QByteArray rest = file.readAll();
        if (!rest.isEmpty())
            _bytes += rest;
    }
    if (file.error() != QFileDevice::NoError)
        refuseFile(fileName, file.errorString());
    _text = QLatin1StringView(_bytes);
}

// A file's lines end at "\n", "\r\n" or "\r", without an empty last line; the given text's at
// "\n" only, its last line always kept.
void DbcLineIndex::splitLines(bool crEndsLines) {
    const char* const begin = _text.begin();
    const char* const end = _text.end();
    const LineBreaks breaks = countLineBreaks(begin, end);
    const bool carriageReturns = crEndsLines && breaks.carriageReturns > 0;
    // Room for every line at once: a list that grows is copied to fresh memory.
    const size_t lineBound = breaks.lineFeeds + (carriageReturns ? breaks.carriageReturns : 0) + 1;
    _lines.reserve(lineBound);
    _kinds.reserve(lineBound);
    const char* start = begin;
    if (!carriageReturns) {
        for (const char* at;
             (at = static_cast<const char*>(std::memchr(start, '\n', size_t(end - start)))) !=
             nullptr;
             start = at + 1)
            addLine(QLatin1StringView(start, at));
    } else {
        for (const char* at = begin; at < end; ++at) {
            const char c = *at;
            if (c != '\n' && c != '\r')
                continue;
            addLine(QLatin1StringView(start, at));
            if (c == '\r' && at + 1 < end && at[1] == '\n')
                ++at;
            start = at + 1;
        }
    }
    if (!crEndsLines || start < end)
        addLine(QLatin1StringView(start, end));
}

// Keeps a line with its kind, and counts the lines that bound the tables, so that they are sized
// before they are filled and never grow (a grown table is built anew, on fresh memory).
void DbcLineIndex::addLine(QLatin1StringView line) {
    const LineKind kind = kindOfLine(line);
    _lines.push_back(line);
    _kinds.push_back(kind);
    _messageLineCount += kind == LineKind::Message;
    _signalLineCount += kind == LineKind::Signal;
    _attributeLineCount += kind == LineKind::Attribute;
    _signalKeyLineCount += kind >= LineKind::Attribute;
}

void DbcLineIndex::index() {
    _signals.reserve(_signalKeyLineCount);
    _messages.reserve(_attributeLineCount);
    _attributeLinks.reserve(size_t(_attributeLineCount));
    for (int number = 0; number < int(_lines.size()); ++number) {
        const LineKind kind = _kinds[size_t(number)];
        if (kind == LineKind::Attribute)
            indexAttribute(number, withoutIndent(_lines[size_t(number)]));
        else if (kind > LineKind::Attribute)
            indexSignalLine(number, kind, withoutIndent(_lines[size_t(number)]));
    }
}

void DbcLineIndex::indexAttribute(int number, QLatin1StringView line) {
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
    if (mark < 0)
        return;
    qsizetype position = mark + attributeMessageMark.size();
    const QLatin1StringView rawId = word(line, position, false);
    if (position >= line.size())
        return;
    MessageLines& message = _messages[rawId];
    const int link = int(_attributeLinks.size());
    _attributeLinks.push_back({number, -1});
    if (message.lastAttribute >= 0)
        _attributeLinks[size_t(message.lastAttribute)].next = link;
    else
        message.firstAttribute = link;
    message.lastAttribute = link;
}

// A line that names a signal by "<id> <signal>" after its keyword: a comment, a value table or a
// value type.
void DbcLineIndex::indexSignalLine(int number, LineKind kind, QLatin1StringView line) {
    const qsizetype keywordSize = kind == LineKind::SignalComment ? commentPrefix.size()
                                  : kind == LineKind::ValueTable  ? valuePrefix.size()
                                                                  : valueTypePrefix.size();
    const auto parts = splitIdName(line.sliced(keywordSize));
    if (!parts)
        return;
    SignalLines& lines = _signals[SignalKey{parts->id, parts->name}];
    if (kind == LineKind::SignalComment) {
        setFirst(lines.commentLine, number);
    } else if (kind == LineKind::ValueTable) {
        setFirst(lines.valueTable, parts->rest);
        _valueTableTextSize += parts->rest.size();
    } else {
        // "SIG_VALTYPE_ <id> <signal> : <1 float | 2 double>;"
        QLatin1StringView type = latin1::trimmed(parts->rest);
        if (latin1::startsWith(type, ':'))
            type = latin1::trimmed(type.sliced(1));
        setFirst(lines.valueType, type.isEmpty() ? '\0' : type.front().toLatin1());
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
