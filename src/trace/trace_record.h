#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <span>
#include <string>

namespace velmar {

// One frame as the trace sheet shows it: 16 texts, empty where a kind does not fill a position.
// The live record stream also carries the box-information records ("ODHINFODATA", 9 texts) and
// the NFC records ("ODHINFODATANFCUID", 3 texts), so a record is a plain list of texts.
using TraceRecord = QStringList;

namespace trace_record {

inline constexpr int SIZE = 16;
inline constexpr auto KIND_TRACE = "TRACEDATA";
// A frame read from a trace file.
inline constexpr auto KIND_LOADED = "TRACEDATALOCAL";

// Positions of a TraceRecord.
enum Position {
    Kind = 0,
    TimeOfDay = 1,
    IdentifierKey = 2,
    DataHex = 3,
    MessageIndex = 4,
    DataAscii = 5,
    ByteCount = 6,
    DeltaTime = 7,
    RawTimeStamp = 8,
    LinBreak = 9,
    LinBaudRate = 10,
    LinHeaderTime = 11,
    LinResponseTime = 12,
    LinChecksum = 13,
    DataDecimal = 14,
    DataBinary = 15,
};

// The hexadecimal text of the eight "NOANSWER" bytes, sent for a frame that got no answer.
inline constexpr auto NOANSWER_HEX = "4E-4F-41-4E-53-57-45-52";

// A record of 16 empty texts but position 0, "TRACEDATA".
TraceRecord emptyTraceRecord();

// t microseconds after midnight as "hh:mm:ss.zzz", followed by three more digits only when the
// microseconds within the millisecond are not zero. Whole days are dropped; a negative span is
// taken back from midnight.
QString timeOfDayText(qint64 micros);

// "0x" + identifier in upper-case hexadecimal (at least 2 digits) + "(RX"/"(TX" + channel + ")".
QString identifierKey(qint64 identifier, bool received, int channel);

// The four data texts, each byte's text joined by "-". Bytes are taken modulo 256.
QString buildMessageDataString(std::span<const qint64> bytes);        // "0A-FF"
QString buildMessageAsciiDataString(std::span<const qint64> bytes);   // "" for NOANSWER
QString buildMessageDataIntegerString(std::span<const qint64> bytes); // "10-255"
QString buildMessageDataBinaryString(std::span<const qint64> bytes);  // "1010-11111111"

// The same texts written as Latin-1 characters at `out`; each returns the end of what it wrote.
// Room needed: TIME_TEXT_MAX for a time of day, KEY_TEXT_MAX for a record key, and per byte
// (its separator included) 3 for hex, 4 for decimal and 9 for binary.
inline constexpr int TIME_TEXT_MAX = 15;
inline constexpr int KEY_TEXT_MAX = 17;
char* writeTimeOfDay(char* out, qint64 micros);
char* writeIdentifierKey(char* out, qint64 identifier, bool received, int channel);
// The record key of a frame read from a trace file: "0x" + the identifier as the writer writes it,
// or the same in lower case for a line that had it so ("0x1a0").
char* writeIdentifier(char* out, qint64 identifier, bool lowerCase = false);
char* writeDataHex(char* out, std::span<const quint8> bytes, char separator = '-');
char* writeDataDecimal(char* out, std::span<const quint8> bytes);
// Binary bytes have at least `digits` digits: 2 for a live frame (0 gives 00), 1 for a frame read
// from a trace file (0 gives 0).
char* writeDataBinary(char* out, std::span<const quint8> bytes, int digits = 2);

// The identifier key of a record key (field 2): cut at the first "(" with every "0x" removed, into
// `out`.
QByteArrayView identifierKeyOf(QByteArrayView recordKey, std::string& out);

// The LIN baud-rate text "b (d%)" for the timing word w2 and the configured baud rate; empty
// when w2 or the baud rate is not above 0.
QString linBaudRateText(qint64 w2, qint64 linBaudRate);

} // namespace trace_record
} // namespace velmar
