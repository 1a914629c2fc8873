/*
 * Turns the text of an LDF into the lines its reader works on, and explains a failed reading when
 * the file was no LDF to begin with. Two parallel lists hold each kept line and its number in the
 * file, so filtering does not falsify error messages. The diagnosis looks at the unfiltered text,
 * where a single line starting with a known keyword is enough to pass.
 */
#include "busdb/ldf_lines.h"

#include <QLatin1StringView>

#include <algorithm>

namespace velmar {

namespace {

// The section and attribute keywords of the LDF format that begin a line.
constexpr QLatin1StringView ldfKeywords[] = {
    QLatin1StringView("LIN_description_file"),
    QLatin1StringView("LIN_protocol_version"),
    QLatin1StringView("LIN_language_version"),
    QLatin1StringView("LDF_file_revision"),
    QLatin1StringView("LIN_speed"),
    QLatin1StringView("Channel_name"),
    QLatin1StringView("LIN_sig_byte_order_big_endian"),
    QLatin1StringView("LIN_sig_byte_order_little_endian"),
    QLatin1StringView("Nodes"),
    QLatin1StringView("Node_composition"),
    QLatin1StringView("Signals"),
    QLatin1StringView("Diagnostic_signals"),
    QLatin1StringView("Frames"),
    QLatin1StringView("Sporadic_frames"),
    QLatin1StringView("Event_triggered_frames"),
    QLatin1StringView("Diagnostic_frames"),
    QLatin1StringView("Diagnostic_addresses"),
    QLatin1StringView("Node_attributes"),
    QLatin1StringView("Schedule_tables"),
    QLatin1StringView("Signal_groups"),
    QLatin1StringView("Signal_encoding_types"),
    QLatin1StringView("Signal_representation"),
};

// Compares the whole first word, case sensitively. "Nodes{" and "LIN_speed=19.2 kbps;" match
// because the word ends at the brace or the equals sign, while "Nodes_old {" does not. A blank
// line yields an empty word, which matches nothing.
bool isKeywordLine(QStringView line) {
    const QStringView text = line.trimmed();
    const auto end = std::find_if(text.begin(), text.end(), [](QChar c) {
        return c.isSpace() || c == u'{' || c == u':' || c == u'=' || c == u';';
    });
    const QStringView first = text.first(end - text.begin());
    return std::ranges::any_of(ldfKeywords,
                               [first](QLatin1StringView keyword) { return first == keyword; });
}

} // namespace

LdfLines prepareLdfLines(const QString& text) {
    LdfLines result;
    const QStringList all = text.split(u'\n');
    for (int i = 0; i < all.size(); ++i) {
        QString line = all[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u"/*") || trimmed.startsWith(u"//"))
            continue;
        result.lines.append(line);
        // Counts from 1 and includes the dropped lines: after two comment lines the first kept
        // line gets number 3.
        result.fileLineNumbers.append(i + 1);
    }
    return result;
}

LdfLines prepareLdfLines(const QByteArray& latin1Content) {
    return prepareLdfLines(QString::fromLatin1(latin1Content));
}

std::optional<QString> whyNotAnLdf(const QByteArray& latin1Content) {
    const QString text = QString::fromLatin1(latin1Content);
    if (text.trimmed().isEmpty())
        return QStringLiteral("The file is empty.");
    // The views refer to text, which must outlive them. A carriage return left at the end of a
    // line is trimmed away in isKeywordLine().
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    if (std::ranges::none_of(lines, isKeywordLine))
        return QStringLiteral(
            "The file is not an LDF file: none of its lines begins with an LDF keyword.");
    return std::nullopt;
}

} // namespace velmar
