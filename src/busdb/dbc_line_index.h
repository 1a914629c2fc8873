#pragma once

#include "busdb/flat_table.h"
#include "busdb/latin1_view.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

#include <memory>
#include <memory_resource>
#include <optional>
#include <vector>

namespace velmar {

// How the bytes of a DBC text stand for characters. A file is ISO-8859-1; a given text with
// characters beyond it is held as UTF-8. The marks and keywords the reading looks for are ASCII,
// the same in both.
enum class DbcTextEncoding { Latin1, Utf8 };

// The characters that bytes of a text in that encoding stand for.
QString decodedText(QLatin1StringView bytes, DbcTextEncoding encoding);

// The lines of one DBC file (indentation aside) with, from a single pass, the lines the reader
// looks up per message and per signal: bus type, bit rate, signal and message start values, message
// attributes, signal comments and value tables. Lookups are hashed, so reading a file costs time in
// proportion to its size.
//
// The file's ISO-8859-1 bytes are the text: the lines and every text the index gives are views
// into them, valid while the index lives.
class DbcLineIndex {
public:
    using Lines = std::pmr::vector<QLatin1StringView>;

    // Reads the file at fileName (lines end at "\n", "\r\n" or "\r") when isPath, else splits the
    // text fileName at "\n". The file's bytes, the lines and the tables take their memory from
    // `memory`, which must outlive the index. Throws DbcParseError when the file cannot be read.
    DbcLineIndex(const QString& fileName, bool isPath,
                 std::pmr::memory_resource* memory = std::pmr::get_default_resource());

    DbcTextEncoding encoding() const { return _encoding; }
    const Lines& lines() const { return _lines; }

    // What a line is to the reader: "BO_" and "SG_" lines and blank ones (after any white space)
    // by the rules of dbc_line_fields, the indexed lines (after blanks and tabs) by their keyword.
    // The indexed kinds come last, the attributes first among them.
    enum class LineKind : quint8 {
        Other,
        Blank,
        Message,        // "BO_"
        Signal,         // "SG_"
        Attribute,      // "BA_ "
        SignalComment,  // "CM_ SG_ "
        ValueTable,     // "VAL_ "
        SignalValueType // "SIG_VALTYPE_ "
    };
    LineKind kindOf(int line) const { return _kinds[size_t(line)]; }
    // The number of message lines ("BO_") and signal lines ("SG_"), bounds of the records.
    qsizetype messageLineCount() const { return _messageLineCount; }
    qsizetype signalLineCount() const { return _signalLineCount; }

    // Text after `BA_ "BusType"` / `BA_ "Baudrate"` of the first such line.
    const std::optional<QString>& busTypeText() const { return _busType; }
    const std::optional<QString>& baudrateText() const { return _baudrate; }

    // What the file says of one signal, from the first line of each kind that names it.
    struct SignalLines {
        // Text after `BA_ "GenSigStartValue" SG_ <id> <signal>`.
        std::optional<QLatin1StringView> startValue;
        // `CM_ SG_ <id> <signal>`: its line number.
        std::optional<int> commentLine;
        // The text that follows the signal name in `VAL_ <id> <signal>`.
        std::optional<QLatin1StringView> valueTable;
        // The digit of `SIG_VALTYPE_ <id> <signal> :` ('1' float, '2' double); a null character
        // when the line gives none.
        std::optional<char> valueType;
    };
    // Null when no line names the signal under that message identifier (as written).
    const SignalLines* signalLines(QLatin1StringView id, QLatin1StringView signal) const;

    // What the file says of one message, by its identifier as written.
    struct MessageLines {
        // Text after `BA_ "GenMsgStartValue" BO_ <id> ` of the first such line.
        std::optional<QLatin1StringView> startValue;
        // Lines beginning "BA_ " that contain " BO_ <id> ", in file order: the first and last
        // link of a chain through the index's attribute links.
        int firstAttribute = -1;
        int lastAttribute = -1;
    };
    const MessageLines* messageLines(QLatin1StringView id) const;
    // Calls visit with the number of each attribute line of a message, in file order.
    template <typename Visit>
    void forEachAttributeLine(const MessageLines& message, Visit visit) const {
        for (int link = message.firstAttribute; link >= 0;
             link = _attributeLinks[size_t(link)].next)
            visit(_attributeLinks[size_t(link)].line);
    }

    // The characters of all value-table texts, a bound of their value descriptions.
    qsizetype valueTableTextSize() const { return _valueTableTextSize; }

    // A message identifier and a signal name as written in a line; views into the lines.
    struct SignalKey {
        QLatin1StringView id;
        QLatin1StringView name;
        bool operator==(const SignalKey& other) const {
            return latin1::equals(name, other.name) && latin1::equals(id, other.id);
        }
    };

private:
    struct AttributeLink {
        int line = 0;
        int next = -1;
    };

    void readText(const QString& fileName, bool isPath);
    void splitLines(bool crEndsLines);
    void addLine(QLatin1StringView line);
    void index();
    void indexAttribute(int number, QLatin1StringView line);
    void indexSignalLine(int number, LineKind kind, QLatin1StringView line);

    // Gives a block back to the resource it came from.
    struct BlockRelease {
        std::pmr::memory_resource* memory = nullptr;
        size_t size = 0;
        void operator()(char* block) const { memory->deallocate(block, size, 1); }
    };

    std::pmr::memory_resource* _memory;
    // The block of `_memory` a file was read into.
    std::unique_ptr<char[], BlockRelease> _fileBlock;
    // The bytes the file was read (a view of the block) or the text converted into.
    QByteArray _bytes;
    QLatin1StringView _text;
    DbcTextEncoding _encoding = DbcTextEncoding::Latin1;
    Lines _lines;
    std::pmr::vector<LineKind> _kinds;
    std::optional<QString> _busType;
    std::optional<QString> _baudrate;
    // Keys and texts are views into the text, which the index owns and never changes.
    FlatTable<SignalKey, SignalLines> _signals;
    FlatTable<QLatin1StringView, MessageLines> _messages;
    std::pmr::vector<AttributeLink> _attributeLinks;
    qsizetype _messageLineCount = 0;
    qsizetype _signalLineCount = 0;
    // Bounds of the tables, counted as the lines are split: attribute lines, and the lines that
    // may name a signal.
    qsizetype _attributeLineCount = 0;
    qsizetype _signalKeyLineCount = 0;
    qsizetype _valueTableTextSize = 0;
};

size_t qHash(const DbcLineIndex::SignalKey& key, size_t seed = 0);

} // namespace velmar
