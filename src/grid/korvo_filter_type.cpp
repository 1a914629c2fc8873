/*
 * Implements the filter types as pairs of a title and a compare function. The text types share
 * matchesLiterally and differ in which ends of the cell text are anchored; the order types share
 * compareByColumnType and differ in which results they accept. usable picks the list a grid works
 * with, and byTitle finds a type in such a list again. The functions hold no state, so copies of a
 * type behave alike.
 */
#include "grid/korvo_filter_type.h"

#include "grid/korvo_column.h"

namespace velmar {

KorvoFilterType::KorvoFilterType(QString title, Compare compare)
    : _title(std::move(title)), _compare(std::move(compare)) {}

bool KorvoFilterType::compare(const QString& base, const QString& search,
                              const KorvoColumn& column) const {
    // A default-constructed type has no function and matches nothing; calling the empty
    // std::function would throw instead.
    return _compare && _compare(base, search, column);
}

namespace KorvoFilterTypes {

namespace {

// The search text taken literally (no character has a special meaning), ignoring case, over the
// whole cell text as one line.
bool matchesLiterally(const QString& base, const QString& search, bool anchorStart,
                      bool anchorEnd) {
    constexpr auto anyCase = Qt::CaseInsensitive;
    // Anchoring both ends means equality, which is stricter than starting and ending with the
    // text: "abab" starts and ends with "ab" but does not equal it. An empty search text equals an
    // empty cell alone, while the three other forms accept any cell with it.
    if (anchorStart && anchorEnd)
        return base.compare(search, anyCase) == 0;
    if (anchorStart)
        return base.startsWith(search, anyCase);
    if (anchorEnd)
        return base.endsWith(search, anyCase);
    return base.contains(search, anyCase);
}

// A number column reads both texts tolerantly ("1,235" is 1235).
qint64 compareByColumnType(const QString& base, const QString& search, const KorvoColumn& column) {
    // The cell text comes first, so a positive result means that the cell is the larger one. For
    // "1,235" against "1000" in a number column the result is positive, while a text column
    // compares code units, and "," sorts before "0".
    return column.type.compare(base, search);
}

} // namespace

// The title is also the key in saved filters, so renaming a type makes filters saved under the old
// title unreadable.
KorvoFilterType contains() {
    return {QStringLiteral("Contains"),
            [](const QString& base, const QString& search, const KorvoColumn&) {
                return matchesLiterally(base, search, false, false);
            }};
}

KorvoFilterType equals() {
    return {QStringLiteral("Equals"),
            [](const QString& base, const QString& search, const KorvoColumn&) {
                return matchesLiterally(base, search, true, true);
            }};
}

KorvoFilterType startsWith() {
    return {QStringLiteral("Starts with"),
            [](const QString& base, const QString& search, const KorvoColumn&) {
                return matchesLiterally(base, search, true, false);
            }};
}

KorvoFilterType endsWith() {
    return {QStringLiteral("Ends with"),
            [](const QString& base, const QString& search, const KorvoColumn&) {
                return matchesLiterally(base, search, false, true);
            }};
}

// Counts on the column type's compare answering with exactly 1 for a larger cell, as lessThan does
// with -1 for a smaller one.
KorvoFilterType greaterThan() {
    return {QStringLiteral("Greater than"),
            [](const QString& base, const QString& search, const KorvoColumn& column) {
                return compareByColumnType(base, search, column) == 1;
            }};
}

// Equality is the column type's, so in a number column "1,235" also passes against "1235".
KorvoFilterType greaterThanOrEqualTo() {
    return {QStringLiteral("Greater than or equal to"),
            [](const QString& base, const QString& search, const KorvoColumn& column) {
                return compareByColumnType(base, search, column) >= 0;
            }};
}

KorvoFilterType lessThan() {
    return {QStringLiteral("Less than"),
            [](const QString& base, const QString& search, const KorvoColumn& column) {
                return compareByColumnType(base, search, column) == -1;
            }};
}

KorvoFilterType lessThanOrEqualTo() {
    return {QStringLiteral("Less than or equal to"),
            [](const QString& base, const QString& search, const KorvoColumn& column) {
                return compareByColumnType(base, search, column) <= 0;
            }};
}

std::vector<KorvoFilterType> builtIn() {
    return {contains(), equals(),           startsWith(),
            endsWith(), greaterThan(),      greaterThanOrEqualTo(),
            lessThan(), lessThanOrEqualTo()};
}

// Replaces rather than extends: a configuration that lists one type of its own loses the built-in
// ones unless it lists them too.
std::vector<KorvoFilterType> usable(const std::vector<KorvoFilterType>& configured) {
    return configured.empty() ? builtIn() : configured;
}

KorvoFilterType byTitle(const std::vector<KorvoFilterType>& types, const QString& title) {
    for (const KorvoFilterType& type : types) {
        // Titles are compared with regard to case, so "contains" does not find "Contains". Callers
        // can tell a miss by isValid, and the type returned for it matches no cell.
        if (type.title() == title)
            return type;
    }
    return {};
}

} // namespace KorvoFilterTypes

} // namespace velmar
