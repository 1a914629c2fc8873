#pragma once

#include "trace/stored_record.h"
#include "trace/trace_chunk_store.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

namespace velmar {

// The trace file: UTF-8 text, lines ended by "\n", fields separated by "/". A header line, then
// one line per frame: identifier (hex, no "0x"), box time stamp in microseconds, data bytes in hex
// separated by blanks, and either five empty CAN fields or the LIN checksum, break length, header
// time, response time and baud rate. The reader rebuilds all 16 texts of a record from a line.
namespace trace_file {

inline constexpr auto CAN_HEADER = "Message ID(HEX)/TimeStamp(us)/Message Data(HEX)";
inline constexpr auto LIN_HEADER = "Message ID(HEX)/TimeStamp(us)/Message Data(HEX)/checksum/"
                                   "BreakLength/Header_Time/Response_Time/Lin_baud";
inline constexpr auto LIN_MARKER = "BreakLength/Header_Time/Response_Time/Lin_baud";

// "<work>/DataRocorded/Data_2024_3_7/messageData_14_03_22_123.csv" for a save at `localTime`.
QString filePath(const QString& workFolder, const QDateTime& localTime);

// The header line and "\n".
QByteArray header(bool isLin);
// Appends one record's line and "\n". A record without a box time stamp (a relayed frame) is
// written with its time of day in microseconds since midnight, so the file always reads back.
void appendLine(QByteArray& out, const StoredRecordView& record, bool isLin);
// Hands the whole file to `write` in order, in blocks of about BLOCK_SIZE bytes, so that the
// text of a long trace never stands in memory at once. A long trace is formatted on several
// threads, a few runs of chunks ahead of the block written. Stops at the first block `write`
// refuses (false) or when `cancelled` is raised; true when every block was taken.
inline constexpr qsizetype BLOCK_SIZE = 1 << 20;
bool writeBlocks(const ChunkLease& chunks, bool isLin,
                 const std::function<bool(QByteArrayView)>& write,
                 const std::atomic_bool* cancelled = nullptr);
// The whole file; nullopt when `cancelled` was raised on the way.
std::optional<QByteArray> fileText(const ChunkLease& chunks, bool isLin,
                                   const std::atomic_bool* cancelled = nullptr);

// A damaged line of a trace file: its number (from 1) and what is wrong with it.
struct Damage {
    qsizetype line = 0;
    QString problem;
    // "line 7: the time stamp is not a decimal number"
    QString text() const;
};

// The records of a trace file's text, read by a TraceFileReader; nullopt as well when
// `cancelled` was raised. `messageIndexes` maps the bus model's identifier texts
// (dictionaryMessageIdsIdsString) to their message index.
//
// A last line without its line feed that holds no data field, or ends before a "/" follows its
// data after lines that close their data with one, was cut off while the file was written or
// copied: it is left out and the good lines are read (TraceFileReader). Any other last line is
// read as it stands. `damage`, when given, receives a line left out, or the damaged line that
// refused the file.
std::optional<TraceChunk> read(QByteArrayView text, const QHash<QString, int>& messageIndexes,
                               const std::atomic_bool* cancelled = nullptr,
                               std::optional<Damage>* damage = nullptr);

// A record for "save view" from a grid row's cells by column field: the time stamp comes from the
// row's time of day, the marks are stripped from every cell.
StoredRecord recordFromViewRow(const QHash<QString, QString>& cells, bool isLin);

} // namespace trace_file
} // namespace velmar
