#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The small text rules every section of the LDF reader shares. An LDF is read line by line and
// its fields are taken by position, so these helpers decide what a field "is".
namespace velmar::ldf {

// The names of the two diagnostic frames.
inline const QString masterReq = QStringLiteral("MasterReq");
inline const QString slaveResp = QStringLiteral("SlaveResp");

// Every blank, tab, semicolon and opening brace removed (also inside a value).
QString stripped(const QString& text);

// The text split at runs of whitespace, the first empty piece (if any) dropped.
QStringList pieces(const QString& text);

// A line whose pieces are exactly the one piece "{".
bool isLoneBrace(const QString& line);

// An optional sign and decimal digits, or "0x"/"0X" and hexadecimal digits; surrounding
// whitespace allowed. Anything else (also a number beyond 64 bits) gives no number.
std::optional<qint64> integerText(const QString& text);

// Hexadecimal digits with an optional sign, surrounding whitespace allowed, no "0x".
std::optional<qint64> hexText(const QString& text);

// A decimal floating-point number (optional sign, fraction and exponent).
std::optional<double> realText(const QString& text);

// A decimal integer with an optional sign and nothing else.
std::optional<qint64> decimalText(const QString& text);

// The text of a double as the stored files write it: the shortest text that reads back as the
// same double, ".0" on whole numbers, exponent form below 1e-6 and from 1e21 on.
QString doubleText(double value);

// Text before the first `separator`, or the whole text without one.
QString before(const QString& text, const QString& separator);
// Text after the first `separator`, or the empty text without one.
QString after(const QString& text, const QString& separator);
// Text after the first ":" up to the next ":" or ";", whichever comes first.
QString fieldText(const QString& line);

// Index of the first line that begins, at its first character, with `keyword`; -1 when none.
int sectionStart(const QStringList& lines, const QString& keyword, int from = 0);

// True when `name` occurs in `text` as a whole name: not preceded or followed by a letter,
// digit or underscore.
bool containsWholeName(const QString& text, const QString& name);

// The names (runs of letters, digits and underscores) of a text, in order.
QStringList wholeNames(const QString& text);

} // namespace velmar::ldf
