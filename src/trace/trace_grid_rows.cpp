/*
 * Turns stored records into the texts of grid rows and describes the columns those texts go into.
 * A row is made cell by cell: the record's field is read as text and, where bytes changed, "**" is
 * written into it. The part functions later take the marks out again and report what to draw bold.
 * The column order is written down three times, in columnFields(), columns() and the field table
 * of cell(), and these must change together, along with the counts in row().
 */
#include "trace/trace_grid_rows.h"

#include <QVarLengthArray>

#include <algorithm>

namespace velmar::trace_grid {

namespace rec = trace_record;

namespace {

const QLatin1StringView MARK_TEXT(MARK);

} // namespace

QStringList columnFields(bool isLin) {
    QStringList fields{"timeStampDifferent",   "timeStamp",          "messageId",
                       "messagedlc",           "messageIdData",      "messageIdDataAscii",
                       "messageIdDataInteger", "messageIdDataBinary"};
    if (isLin)
        fields << "Checksum"
               << "BreakLength"
               << "Header_Time"
               << "Response_Time"
               << "Lin_baudrate";
    return fields;
}

QList<Column> columns(bool isLin, double dataWidth) {
    using R = Column::Renderer;
    // The renderer has to suit the marks cell() writes: the identifier gets one mark at its end,
    // so it is read as a whole, while hex, integer and binary data are marked per byte. The Ascii
    // column is never marked and stays plain.
    QList<Column> list{
        {"timeStampDifferent", "DeltaTime :", false, 140, R::Plain, DEFAULT_TIME},
        {"timeStamp", "Time :", false, 140, R::Plain, DEFAULT_TIME},
        {"messageId", "Message ID :", false, 150, R::WholeTextMark, {}},
        {"messagedlc", "DL :", true, 90, R::Plain, {}},
        {"messageIdData", "D0-D1-D2-D3... : ", false, dataWidth, R::PerByteMarks, {}},
        {"messageIdDataAscii", "Ascii Data... : ", false, dataWidth, R::Plain, {}},
        {"messageIdDataInteger", "Integer Data... : ", false, dataWidth, R::PerByteMarks, {}},
        {"messageIdDataBinary", "Binary Data... : ", false, dataWidth, R::PerByteMarks, {}},
    };
    if (isLin) {
        list.append({"Checksum", "Checksum: ", false, 90, R::Plain, {}});
        list.append({"BreakLength", "Break Length: ", false, 90, R::Plain, {}});
        list.append({"Header_Time", "Header Time :", false, 90, R::Plain, {}});
        list.append({"Response_Time", "Response Time: ", false, 90, R::Plain, {}});
        list.append({"Lin_baudrate", "Lin baudrate: ", false, 90, R::Plain, {}});
    }
    return list;
}

double dataColumnWidth(std::optional<double> storedWidth, double contextWidth) {
    const double width = storedWidth.value_or(240);
    // A stored width of 240 stays in a window of 800, as it is below 400; in a window of 400 it
    // exceeds 200 and becomes 100. Exactly half is still kept.
    return width > contextWidth / 2 ? contextWidth / 4 : width;
}

QString markDashedText(QStringView text, QStringView changeList) {
    // Every shown row marks its data: each entry of the list is read once, and the text is
    // copied piece by piece.
    qsizetype next = 0; // position in changeList of the first entry not yet used
    // The entry waiting for its position; a negative one (or none: -1) marks nothing more.
    int entry = -1;
    const auto readEntry = [&] {
        if (next >= changeList.size()) {
            entry = -1;
            return;
        }
        qsizetype entryEnd = changeList.indexOf(u'/', next);
        if (entryEnd < 0)
            entryEnd = changeList.size();
        entry = changeList.sliced(next, entryEnd - next).toInt();
        next = entryEnd + 1;
    };
    readEntry();
    // Room for the worst case, in which each entry places one mark: "01-02-03-04" with "1/3" needs
    // 11 + 2 * 2 = 15 characters. The characters start uninitialized, so what is not written must
    // be cut off at the end.
    QString marked(text.size() + MARK_TEXT.size() * (changeList.count(u'/') + 1),
                   Qt::Uninitialized);
    QChar* out = marked.data();
    const QChar* const end = text.data() + text.size();
    int position = 0;
    for (const QChar* piece = text.data();; ++position) {
        const QChar* pieceEnd = piece;
        while (pieceEnd != end && *pieceEnd != u'-')
            ++pieceEnd;
        out = std::copy(piece, pieceEnd, out);
        // Only the current entry is compared, so the list must be ascending without repeats: an
        // entry smaller than the position never matches, and the ones after it are then never
        // read.
        if (entry == position) {
            for (const char mark : MARK_TEXT)
                *out++ = QLatin1Char(mark);
            readEntry();
        }
        // Tested after the mark is placed, so that the last piece, which has no "-" behind it, can
        // be marked too.
        if (pieceEnd == end)
            break;
        *out++ = u'-';
        piece = pieceEnd + 1;
    }
    // Entries beyond the last piece leave their room unused: with "1/9" on four bytes 15
    // characters were reserved and 13 written.
    marked.truncate(out - marked.constData());
    return marked;
}

int rowHeight(int byteCount) {
    if (byteCount >= 1 && byteCount <= 16)
        return 30;
    if (byteCount >= 17 && byteCount <= 32)
        return 50;
    if (byteCount >= 33 && byteCount <= 48)
        return 70;
    return 90;
}

QString cell(const StoredRecordView& record, qsizetype column, bool fixedMode) {
    // The record fields of the columns, in columnFields() order.
    static constexpr int FIELDS[] = {rec::DeltaTime,   rec::TimeOfDay,     rec::IdentifierKey,
                                     rec::ByteCount,   rec::DataHex,       rec::DataAscii,
                                     rec::DataDecimal, rec::DataBinary,    rec::LinChecksum,
                                     rec::LinBreak,    rec::LinHeaderTime, rec::LinResponseTime,
                                     rec::LinBaudRate};
    // The table always holds the LIN fields too; a position outside it gives an empty text.
    if (column < 0 || column >= qsizetype(std::size(FIELDS)))
        return {};
    const int field = FIELDS[column];
    StoredRecord::TextBuffer buffer;
    const QByteArrayView utf8 = record.fieldUtf8(field, buffer);
    if (field == rec::IdentifierKey) {
        // Searches make this text for every record held: one allocation.
        if (!record.hasChanges())
            return QString::fromUtf8(utf8);
        // The inline room covers the longest key plus the two mark characters, so adding the mark
        // takes no heap allocation before the final string.
        QVarLengthArray<char, rec::KEY_TEXT_MAX + 2> marked(utf8.begin(), utf8.end());
        marked.append(MARK, 2);
        return QString::fromUtf8(marked.constData(), marked.size());
    }
    const QString text = QString::fromUtf8(utf8);
    // Outside fixed mode the decimal and binary texts are returned unmarked even when the record
    // has changes.
    const bool marks = field == rec::DataHex ||
                       (fixedMode && (field == rec::DataDecimal || field == rec::DataBinary));
    if (!marks)
        return text;
    const QString changes = record.changeList();
    return changes.isEmpty() ? text : markDashedText(text, changes);
}

Row row(const StoredRecordView& record, bool fixedMode, bool isLin) {
    Row result;
    // Must equal the number of fields columnFields() gives for the same variant.
    const qsizetype count = isLin ? 13 : 8;
    result.cells.reserve(count);
    for (qsizetype column = 0; column < count; ++column)
        result.cells << cell(record, column, fixedMode);
    result.heigth = rowHeight(record.field(rec::ByteCount).toInt());
    return result;
}

QList<Part> perByteParts(const QString& cellText) {
    if (!cellText.contains(MARK_TEXT))
        return {{cellText, false}};
    QList<Part> parts;
    const QStringList pieces = cellText.split(u'-');
    // The mark stands at the end of its byte's text, so "02**" becomes a bold "02"; chopping 2
    // characters relies on the length of MARK.
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString& piece = pieces[i];
        if (piece.endsWith(MARK_TEXT))
            parts.append({piece.chopped(2), true});
        else
            parts.append({piece, false});
        if (i + 1 < pieces.size())
            parts.append({QStringLiteral("-"), parts.last().bold});
    }
    return parts;
}

QList<Part> wholeTextParts(const QString& cellText) {
    if (!cellText.contains(MARK_TEXT))
        return {{cellText, false}};
    // remove() works in place, hence the copy: the caller's text keeps its marks.
    return {{QString(cellText).remove(MARK_TEXT), true}};
}

} // namespace velmar::trace_grid
