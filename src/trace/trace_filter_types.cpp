/*
 * Builds the two filter types the trace grid adds, each a title with a predicate on cell text and
 * search text, and appends them to the grid's built-in ones.
 */
#include "trace/trace_filter_types.h"

#include <QStringList>

namespace velmar::trace_filter_types {

KorvoFilterType CommaSeparatedFilter() {
    return {QStringLiteral("Comma separated contains"),
            [](const QString& base, const QString& search, const KorvoColumn&) {
                // The cell text is upper-cased once, outside the per-piece test. Pieces are not
                // trimmed: "ab, cd" looks for "AB" or " CD", blank included.
                const QString text = base.toUpper();
                const QStringList pieces = search.split(u',');
                return std::ranges::any_of(
                    pieces, [&](const QString& piece) { return text.contains(piece.toUpper()); });
            }};
}

KorvoFilterType EmptyFilter() {
    return {QStringLiteral("Empty contents"),
            [](const QString& base, const QString&, const KorvoColumn&) { return base.isEmpty(); }};
}

std::vector<KorvoFilterType> all() {
    std::vector<KorvoFilterType> types = KorvoFilterTypes::builtIn();
    types.push_back(EmptyFilter());
    types.push_back(CommaSeparatedFilter());
    return types;
}

} // namespace velmar::trace_filter_types
