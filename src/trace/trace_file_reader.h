#pragma once

#include "trace/change_marker.h"
#include "trace/loaded_trace_file.h"
#include "trace/recent_key_map.h"
#include "trace/trace_file_format.h"

#include <QByteArray>
#include <QHash>
#include <QVarLengthArray>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace velmar {

// Reads a trace file piece by piece, in order, into the records the trace holds, which it hands to
// a sink one at a time (a list, or the packer of a file to be shown): kind
// "TRACEDATALOCAL", and the change list of the bytes that differ from the previous line of the
// same identifier text, every data change marked (trace_file::read() reads a whole text at once).
//
// A line as the writer writes it (upper-case identifier, time stamp, bytes in hex one blank apart,
// at most 64 of them) is held as numbers and bytes (StoredRecordBuilder::frame), in the memory of
// a live frame; so is the same line with its identifier in lower case, or ended right after its
// bytes (no "/" follows them, a CR LF line end included), as other tools write them. Any other
// line (written by hand, odd blanks, a frame without answer, values beyond a byte) is held as its
// 16 texts. Both read back the texts that the file format gives the line.
//
// A last line without its line feed is read as any line when it is whole in its own form. It was
// cut off while the file was written or copied when it holds no data field yet, or when it ends
// right after its data while the lines before it close their data with a "/", as the writer's do:
// it is left out and named. Alone, or after lines that end right after their data, a line ended
// so is whole; with no byte it is a frame without answer.
//
// Like the live trace, it keeps what delta times and change marks need (the last time stamp and
// data) for IDENTIFIERS_KEPT identifier values at most, so that a file of ever new identifiers
// takes no more memory than its records. A file of no more identifiers reads exactly; beyond them
// the least recently seen is forgotten, and its next line reads as its first: its time of day as
// delta time, no change marks.
//
// Single-threaded; one reader per file.
class TraceFileReader {
public:
    // A file is best read in pieces of this size: a cancelled read stops soon, and the text of a
    // long file never stands in memory whole.
    static constexpr qsizetype PIECE_SIZE = 1 << 20;

    // `messageIndexes`: the bus model's identifier texts (dictionaryMessageIdsIdsString) with
    // their message index.
    TraceFileReader(TraceRecordSink& sink, const QHash<QString, int>& messageIndexes);

    // Reads the next piece of the file; a line may go on in the next piece. False once a damaged
    // line refused the file.
    bool read(QByteArrayView piece);
    // Reads what is left once the last piece is read: true when the sink has the file's records,
    // false when the file is empty, refused or holds no frame. `damage`, when given, receives the
    // damaged line that refused the file, or a last line cut off while the file was written or
    // copied, which is left out.
    bool finish(std::optional<trace_file::Damage>* damage = nullptr);

private:
    // The data of the last line of a record key, for its change marks: the bytes of a line read
    // into numbers, else the hex text.
    struct LastData {
        bool held = false;
        bool asBytes = false;
        QVarLengthArray<quint8, 64> bytes;
        QByteArray hex;
    };
    // How a line spells its identifier: as the writer writes it (upper-case hex of 2 to 8 digits,
    // no leading zero beyond the first two), the same in lower case, or otherwise ("01A0", "1aB").
    // Each spelling is a record key of its own.
    enum Spelling { WRITTEN, LOWER_CASE, OTHER };
    static Spelling spellingOf(QByteArrayView identifier);
    // The same for hexadecimal digits known: their count, the first, and the cases of their
    // letters (LETTER_CASES of each, joined by "|").
    static Spelling spellingOfHex(qsizetype digits, char first, quint8 letterCases);
    // What the reader keeps per record key of an identifier spelled WRITTEN or LOWER_CASE.
    struct KeyState {
        int messageIndex = -1;
        LastData lastData;
    };
    // What the reader keeps per identifier value: the last time stamp, whatever the spelling, and
    // the state of its record keys by spelling.
    struct IdentifierState {
        qint64 lastTimeStamp = 0;
        std::array<KeyState, 2> keys;
    };

    void readLine(QByteArrayView line, bool unterminated);
    // Reads a line in a form held as numbers into `_frame`, but its delta time and message index;
    // false for any other line.
    bool parseFrameLine(QByteArrayView line, bool unterminated);
    void storeFrame();
    // The line kept as texts; false when it refuses the file.
    bool readTextLine(QByteArrayView line, bool unterminated);
    // Whether the last line, split into `_parts` and without its line feed, was cut off while the
    // file was written or copied: it has no data field yet, or no "/" after its data where the
    // lines before it close theirs with one.
    bool cutOffTextLine() const;
    // A record line ended right after its data, or closed it with a "/".
    void noteLineForm(bool endsAfterData) { _linesClosedData |= !endsAfterData; }
    IdentifierState& identifier(qint64 value, bool& first);
    void fail(const char* problem);

    QHash<QByteArray, int> _indexesByText;
    // The message indexes of the texts spelled WRITTEN and LOWER_CASE, by value: a line of such
    // an identifier needs no text looked up.
    std::array<QHash<qint64, int>, 2> _indexesByValue;
    RecentKeyMap<qint64, IdentifierState> _identifiers{IDENTIFIERS_KEPT};
    // Marks the lines of identifiers spelled OTHER.
    ChangeMarker _marker;
    StoredRecordBuilder _builder;
    TraceRecordSink& _sink;
    qsizetype _recordCount = 0;
    LiveFrame _frame;
    QByteArray _partialLine; // a line that goes on in the next piece
    qsizetype _lineCount = 0;
    bool _isLin = false;
    // Whether a record line so far closed its data with a "/".
    bool _linesClosedData = false;
    bool _failed = false;
    std::optional<trace_file::Damage> _damage;

    // Scratch texts, kept from line to line.
    std::vector<QByteArrayView> _parts;
    std::vector<qint64> _bytes;
    std::string _hex, _ascii, _decimal, _binary, _number, _timeText, _deltaText, _key;
};

} // namespace velmar
