/*
 * Cuts DBC lines into fields without copying text: each helper moves a position through a Latin-1
 * view and returns slices of it, so the results are valid only as long as the line's bytes.
 * Message lines are split into words first and then repaired around the colon. Signal lines are
 * cut field by field, because their scaling, range and unit may contain blanks.
 */
#include "busdb/dbc_line_fields.h"

#include "busdb/latin1_view.h"

#include <algorithm>

namespace velmar::dbc_line_fields {

namespace {

// The colon field of a signal line comes from this constant, so it is the same whether the line
// had "m0:" or "m0 :".
constexpr QLatin1StringView colonText(":");

// The section and line keywords of the DBC format, those this reader ignores included.
constexpr QLatin1StringView dbcKeywords[] = {
    QLatin1StringView("VERSION"),
    QLatin1StringView("NS_"),
    QLatin1StringView("NS_DESC_"),
    QLatin1StringView("BS_"),
    QLatin1StringView("BU_"),
    QLatin1StringView("BO_"),
    QLatin1StringView("SG_"),
    QLatin1StringView("BO_TX_BU_"),
    QLatin1StringView("EV_"),
    QLatin1StringView("ENVVAR_DATA_"),
    QLatin1StringView("EV_DATA_"),
    QLatin1StringView("VAL_TABLE_"),
    QLatin1StringView("VAL_"),
    QLatin1StringView("CM_"),
    QLatin1StringView("BA_DEF_"),
    QLatin1StringView("BA_DEF_DEF_"),
    QLatin1StringView("BA_"),
    QLatin1StringView("BA_DEF_REL_"),
    QLatin1StringView("BA_DEF_DEF_REL_"),
    QLatin1StringView("BA_REL_"),
    QLatin1StringView("BA_DEF_SGTYPE_"),
    QLatin1StringView("BA_SGTYPE_"),
    QLatin1StringView("BU_SG_REL_"),
    QLatin1StringView("BU_EV_REL_"),
    QLatin1StringView("BU_BO_REL_"),
    QLatin1StringView("SG_MUL_VAL_"),
    QLatin1StringView("SGTYPE_"),
    QLatin1StringView("SGTYPE_VAL_"),
    QLatin1StringView("SIG_GROUP_"),
    QLatin1StringView("SIG_VALTYPE_"),
    QLatin1StringView("SIGTYPE_VALTYPE_"),
    QLatin1StringView("SIG_TYPE_REF_"),
    QLatin1StringView("CAT_DEF_"),
    QLatin1StringView("CAT_"),
    QLatin1StringView("FILTER"),
};

bool isSpace(char c) {
    // "\r" counts as space, so one left at the end of a line does not stick to the last field.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

QLatin1StringView leftTrimmed(QLatin1StringView text) {
    qsizetype i = 0;
    while (i < text.size() && isSpace(text.data()[i]))
        ++i;
    return text.sliced(i);
}

// "<keyword>" followed by white space (or the line end) after optional indentation.
bool startsWithKeyword(QLatin1StringView line, QLatin1StringView keyword) {
    const QLatin1StringView text = leftTrimmed(line);
    // The character after the keyword decides: "BO_ 100" matches "BO_", but "BO_TX_BU_ 100" does
    // not. The size test comes first, so a line that is only the keyword is not read past its end.
    return latin1::startsWith(text, keyword) &&
           (text.size() == keyword.size() || isSpace(text.data()[keyword.size()]));
}

// Reads the text from `at` up to white space or `stop` (none when it is the null character).
QLatin1StringView wordAt(QLatin1StringView text, qsizetype& at, char stop = '\0') {
    const qsizetype start = at;
    // The stop character is not consumed: `at` stays on it for the caller. The word is empty when
    // `at` already stands on white space or on the stop.
    while (at < text.size() && !isSpace(text.data()[at]) &&
           (stop == '\0' || text.data()[at] != stop))
        ++at;
    return text.sliced(start, at - start);
}

// Reads from `at`, an opening mark, through the closing mark (or to the end of the text).
QLatin1StringView enclosedAt(QLatin1StringView text, qsizetype& at, char close) {
    const qsizetype start = at;
    // The search starts after the opening mark, since a quote opens and closes with the same
    // character. Without a closing mark the field takes the rest of the text.
    const qsizetype end = latin1::find(text, close, at + 1);
    at = end < 0 ? text.size() : end + 1;
    return text.sliced(start, at - start);
}

void skipSpace(QLatin1StringView text, qsizetype& at) {
    while (at < text.size() && isSpace(text.data()[at]))
        ++at;
}

void appendWords(QLatin1StringView text, Words& out) {
    qsizetype at = 0;
    for (;;) {
        skipSpace(text, at);
        if (at >= text.size())
            return;
        // After skipSpace `at` stands on a non-space character, so each word is at least one
        // character long and the loop ends.
        out.append(wordAt(text, at));
    }
}

} // namespace

bool isBlank(QLatin1StringView line) {
    return leftTrimmed(line).isEmpty();
}

bool isMessageLine(QLatin1StringView line) {
    return startsWithKeyword(line, QLatin1StringView("BO_"));
}

bool isSignalLine(QLatin1StringView line) {
    return startsWithKeyword(line, QLatin1StringView("SG_"));
}

bool isKeywordLine(QLatin1StringView line) {
    const QLatin1StringView text = leftTrimmed(line);
    qsizetype at = 0;
    // Stopping at the colon makes "BU_:ECU1" yield "BU_". The whole word is compared, so "BU_X" is
    // no keyword, and a blank line gives an empty word that matches none.
    const QLatin1StringView first = wordAt(text, at, ':');
    return std::ranges::any_of(
        dbcKeywords, [first](QLatin1StringView keyword) { return latin1::equals(first, keyword); });
}

Words words(QLatin1StringView text) {
    Words out;
    appendWords(text, out);
    return out;
}

MessageLine messageLine(QLatin1StringView line) {
    Words w = words(line);
    MessageLine out;
    if (w.size() >= 3) {
        QLatin1StringView& name = w[2];
        const qsizetype colon = latin1::find(name, ':');
        if (colon >= 0) {
            out.hasColon = true;
            // The slice is taken before the name is cut, and `name` is not used after the insert,
            // which may move the elements it refers to.
            const QLatin1StringView glued = name.sliced(colon + 1); // "NAME:8"
            name = name.first(colon);
            if (!glued.isEmpty())
                w.insert(3, glued);
        } else if (w.size() >= 4 && latin1::startsWith(w[3], ':')) {
            out.hasColon = true; // "NAME : 8" or "NAME :8"
            if (w[3].size() == 1)
                w.remove(3);
            else
                w[3] = w[3].sliced(1);
        }
    }
    // Counted after the colon is sorted out: "BO_ 100 ENGINE:8 ECU1" has four words but gives 5,
    // as does "BO_ 100 ENGINE : 8 ECU1" with six.
    out.fieldCount = int(w.size());
    // value() gives an empty view for an index past the end, so a short line leaves its later
    // fields empty.
    out.id = w.value(1);
    out.name = w.value(2);
    out.length = w.value(3);
    out.sender = w.value(4);
    return out;
}

Words signalFields(QLatin1StringView line) {
    const QLatin1StringView text = leftTrimmed(line);
    // The first colon ends the name part; later ones, such as in a unit, stay in their fields.
    const qsizetype colon = latin1::find(text, ':');
    if (!latin1::startsWith(text, QLatin1StringView("SG_")) || colon < 0)
        return words(text);
    Words out = words(text.first(colon)); // "SG_", the name and the multiplexer mark
    out.append(colonText);
    const QLatin1StringView rest = text.sliced(colon + 1);
    qsizetype at = 0;
    skipSpace(rest, at);
    // Stopping at "(" separates "0|16@1+(0.1,0)" into "0|16@1+" and "(0.1,0)".
    if (at < rest.size())
        out.append(wordAt(rest, at, '('));
    skipSpace(rest, at);
    // "(0.1, 0)" stays one field despite its blank. A field without its opening mark is taken as a
    // plain word.
    if (at < rest.size())
        out.append(rest.data()[at] == '(' ? enclosedAt(rest, at, ')') : wordAt(rest, at));
    skipSpace(rest, at);
    if (at < rest.size())
        out.append(rest.data()[at] == '[' ? enclosedAt(rest, at, ']') : wordAt(rest, at));
    skipSpace(rest, at);
    // The quotes stay in the field, so an empty unit still gives "\"\"" and the receivers keep
    // their place.
    if (at < rest.size())
        out.append(rest.data()[at] == '"' ? enclosedAt(rest, at, '"') : wordAt(rest, at));
    appendWords(rest.sliced(at), out);
    return out;
}

} // namespace velmar::dbc_line_fields
