#include "busdb/dbc_line_index.h"

#include "busdb/dbc_file_parser.h"

#include "platform/huge_pages.h"

#include <QFile>

#include <algorithm>

namespace velmar {

namespace {

// A guess that spares most regrowth of the line list.
constexpr qsizetype averageLineLength = 40;

// UTF-16 views: comparing a view with a Latin-1 text costs a conversion per call.
constexpr QStringView busTypePrefix(u"BA_ \"BusType\"");
constexpr QStringView baudratePrefix(u"BA_ \"Baudrate\"");
constexpr QStringView signalStartPrefix(u"BA_ \"GenSigStartValue\" SG_ ");
constexpr QStringView messageStartPrefix(u"BA_ \"GenMsgStartValue\" BO_ ");
constexpr QStringView attributePrefix(u"BA_ ");
constexpr QStringView attributeMessageMark(u" BO_ ");
constexpr QStringView commentPrefix(u"CM_ SG_ ");
constexpr QStringView valuePrefix(u"VAL_ ");
constexpr QStringView valueTypePrefix(u"SIG_VALTYPE_ ");

// The text of ISO-8859-1 bytes, in a buffer the kernel may back with huge pages: a large file's
// text is otherwise thousands of fresh 4 KiB pages, each a page fault.
QString latin1Text(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    adviseHugePages(text.data(), size_t(text.size()) * sizeof(QChar));
    std::transform(bytes.begin(), bytes.end(), text.data(),
                   [](char c) { return QChar(static_cast<uchar>(c)); });
    return text;
}

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QStringView withoutIndent(QStringView line) {
    qsizetype i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    return line.mid(i);
}

// The word of text that starts at from and ends before the next blank (or ";" when
// stopAtSemicolon); from is moved past it.
QStringView word(QStringView text, qsizetype& from, bool stopAtSemicolon) {
    const qsizetype start = from;
    while (from < text.size() && !isBlank(text[from]) &&
           !(stopAtSemicolon && text[from] == QLatin1Char(';')))
        ++from;
    return text.mid(start, from - start);
}

// "<id> <name><rest>" after a prefix: the id, the name and the rest.
struct IdNameRest {
    QStringView id;
    QStringView name;
    QStringView rest;
};

std::optional<IdNameRest> splitIdName(QStringView text) {
    qsizetype position = 0;
    const QStringView id = word(text, position, false);
    if (id.isEmpty() || position >= text.size())
        return std::nullopt;
    while (position < text.size() && isBlank(text[position]))
        ++position;
    const QStringView name = word(text, position, true);
    if (name.isEmpty())
        return std::nullopt;
    return IdNameRest{id, name, text.mid(position)};
}

// The first line for a key wins.
template <typename Hash, typename Key, typename Value>
void insertFirst(Hash& hash, const Key& key, const Value& value) {
    if (!hash.contains(key))
        hash.insert(key, value);
}

} // namespace

DbcLineIndex::DbcLineIndex(const QString& fileName, bool isPath) {
    readLines(fileName, isPath);
    index();
}

void DbcLineIndex::readLines(const QString& fileName, bool isPath) {
    if (!isPath) {
        // The text itself (the demo database): lines end at "\n" only.
        _text = fileName;
        const QStringView text(_text);
        _lines.reserve(text.size() / averageLineLength);
        qsizetype start = 0;
        for (qsizetype end; (end = text.indexOf(QLatin1Char('\n'), start)) >= 0; start = end + 1)
            _lines.append(text.mid(start, end - start));
        _lines.append(text.mid(start));
        return;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw DbcParseError(QStringLiteral("The DBC file %1 cannot be read: %2")
                                .arg(fileName, file.errorString())
                                .toStdString());
    // Mapped rather than copied, when the file allows: its bytes are read once, into the text.
    const qint64 fileSize = file.size();
    const uchar* mapped = fileSize > 0 ? file.map(0, fileSize) : nullptr;
    const QByteArray bytes =
        mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(fileSize))
               : file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw DbcParseError(QStringLiteral("The DBC file %1 cannot be read: %2")
                                .arg(fileName, file.errorString())
                                .toStdString());
    _text = latin1Text(bytes);
    const QStringView text(_text);
    _lines.reserve(text.size() / averageLineLength);
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        _lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < size && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < size)
        _lines.append(text.mid(start));
}

// Sizes the tables for the lines that may fill them, so that they never grow (a grown table is
// built anew, on fresh memory).
void DbcLineIndex::reserveTables() {
    qsizetype attributes = 0;
    qsizetype comments = 0;
    qsizetype valueTables = 0;
    qsizetype valueTypes = 0;
    for (const QStringView indented : std::as_const(_lines)) {
        const QStringView line = withoutIndent(indented);
        attributes += line.startsWith(attributePrefix);
        comments += line.startsWith(commentPrefix);
        valueTables += line.startsWith(valuePrefix);
        valueTypes += line.startsWith(valueTypePrefix);
    }
    _signalStartValues.reserve(attributes);
    _messageStartValues.reserve(attributes);
    _messageAttributes.reserve(attributes);
    _signalComments.reserve(comments);
    _valueTables.reserve(valueTables);
    _valueTypes.reserve(valueTypes);
}

void DbcLineIndex::index() {
    reserveTables();
    for (int number = 0; number < _lines.size(); ++number) {
        const QStringView line = withoutIndent(_lines.at(number));
        if (line.startsWith(attributePrefix)) {
            if (!_busType && line.startsWith(busTypePrefix))
                _busType = line.mid(busTypePrefix.size()).toString();
            if (!_baudrate && line.startsWith(baudratePrefix))
                _baudrate = line.mid(baudratePrefix.size()).toString();
            if (line.startsWith(signalStartPrefix)) {
                if (const auto parts = splitIdName(line.mid(signalStartPrefix.size())))
                    insertFirst(_signalStartValues, SignalKey{parts->id, parts->name}, parts->rest);
            }
            if (line.startsWith(messageStartPrefix)) {
                const QStringView rest = line.mid(messageStartPrefix.size());
                qsizetype position = 0;
                const QStringView id = word(rest, position, false);
                if (position < rest.size())
                    insertFirst(_messageStartValues, id, rest.mid(position + 1));
            }
            const qsizetype mark = line.indexOf(attributeMessageMark);
            if (mark >= 0) {
                qsizetype position = mark + attributeMessageMark.size();
                const QStringView rawId = word(line, position, false);
                if (position < line.size())
                    _messageAttributes[rawId].append(number);
            }
        } else if (line.startsWith(commentPrefix)) {
            if (const auto parts = splitIdName(line.mid(commentPrefix.size())))
                insertFirst(_signalComments, SignalKey{parts->id, parts->name}, number);
        } else if (line.startsWith(valuePrefix)) {
            if (const auto parts = splitIdName(line.mid(valuePrefix.size()))) {
                insertFirst(_valueTables, SignalKey{parts->id, parts->name}, parts->rest);
                _valueTableTextSize += parts->rest.size();
            }
        } else if (line.startsWith(valueTypePrefix)) {
            // "SIG_VALTYPE_ <id> <signal> : <1 float | 2 double>;"
            if (const auto parts = splitIdName(line.mid(valueTypePrefix.size()))) {
                QStringView type = parts->rest.trimmed();
                if (type.startsWith(QLatin1Char(':')))
                    type = type.mid(1).trimmed();
                insertFirst(_valueTypes, SignalKey{parts->id, parts->name},
                            type.isEmpty() ? QChar() : type[0]);
            }
        }
    }
}

std::optional<QStringView> DbcLineIndex::signalStartValue(QStringView id,
                                                          QStringView signal) const {
    const auto it = _signalStartValues.constFind(SignalKey{id, signal});
    return it == _signalStartValues.cend() ? std::nullopt : std::optional<QStringView>(*it);
}

std::optional<QStringView> DbcLineIndex::messageStartValue(QStringView id) const {
    const auto it = _messageStartValues.constFind(id);
    return it == _messageStartValues.cend() ? std::nullopt : std::optional<QStringView>(*it);
}

QList<int> DbcLineIndex::messageAttributeLines(QStringView rawId) const {
    return _messageAttributes.value(rawId);
}

std::optional<int> DbcLineIndex::signalCommentLine(QStringView id, QStringView signal) const {
    const auto it = _signalComments.constFind(SignalKey{id, signal});
    return it == _signalComments.cend() ? std::nullopt : std::optional<int>(*it);
}

std::optional<QStringView> DbcLineIndex::valueTableText(QStringView rawId,
                                                        QStringView signal) const {
    const auto it = _valueTables.constFind(SignalKey{rawId, signal});
    return it == _valueTables.cend() ? std::nullopt : std::optional<QStringView>(*it);
}

QChar DbcLineIndex::valueType(QStringView id, QStringView signal) const {
    return _valueTypes.value(SignalKey{id, signal});
}

size_t qHash(const DbcLineIndex::SignalKey& key, size_t seed) {
    return qHashMulti(seed, key.id, key.name);
}

} // namespace velmar
