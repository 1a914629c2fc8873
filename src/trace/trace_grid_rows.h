#pragma once

#include "trace/stored_record.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmar {

// The trace grid's columns and how a stored record becomes a row. Marked byte texts carry "**"
// after each changed byte ("01-02**-03"); the grid's cell renderers draw those parts bold.
namespace trace_grid {

inline constexpr auto MARK = "**";
// The default text of the two time columns: a time of day with microseconds.
inline constexpr auto DEFAULT_TIME = "00:00:00.000000";

struct Column {
    QString field;
    QString title;
    bool isNumber = false; // "#,###" formatting
    double width = 0;
    enum class Renderer { Plain, WholeTextMark, PerByteMarks } renderer = Renderer::Plain;
    QString defaultValue; // shown for an empty text cell
};

// Column fields, in display order; the five LIN fields only for the LIN variant.
QStringList columnFields(bool isLin);
// The columns in display order; `dataWidth` is the width of the four data columns.
QList<Column> columns(bool isLin, double dataWidth);
// The data columns' width: the stored width (240 when unset), or a quarter of the window when
// the stored width exceeds half of it.
double dataColumnWidth(std::optional<double> storedWidth, double contextWidth);

struct Row {
    QStringList cells; // one text per column field, in columnFields() order
    int heigth = 30;
};

// The text of column `column` (a position in columnFields()) for a stored record, marked as in
// row().
QString cell(const StoredRecordView& record, qsizetype column, bool fixedMode);
// A grid row for a stored record. Marks go on the hex data always, on the decimal and binary data
// only in fixed mode.
Row row(const StoredRecordView& record, bool fixedMode, bool isLin);

// "01-02-03-04" with change list "1/3" gives "01-02**-03-04**"; entries beyond the last part
// mark nothing.
QString markDashedText(QStringView text, QStringView changeList);

// 30 for 1 to 16 data bytes, 50 to 32, 70 to 48, 90 otherwise (0 or more than 48).
int rowHeight(int byteCount);

// A marked text split into its parts, each with whether it is drawn bold: what the cell
// renderers draw. A per-byte text is split at "-" (the separators are plain parts of their own);
// a whole-text mark gives one bold part without the marks.
struct Part {
    QString text;
    bool bold = false;
};
QList<Part> perByteParts(const QString& cellText);
QList<Part> wholeTextParts(const QString& cellText);

} // namespace trace_grid
} // namespace velmar
