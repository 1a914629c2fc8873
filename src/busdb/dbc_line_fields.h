#pragma once

#include <QLatin1StringView>
#include <QVarLengthArray>

namespace velmar::dbc_line_fields {

// DBC files come from many tools: lines may be indented with blanks or tabs, fields separated by
// several blanks, a blank may stand before a colon or none after a multiplexer mark. These
// helpers cut the message and signal lines into their fields whatever the white space; the
// fields are views into the line.

using Words = QVarLengthArray<QLatin1StringView, 16>;

bool isBlank(QLatin1StringView line);
// A "BO_" line, indented or not.
bool isMessageLine(QLatin1StringView line);
// An "SG_" line, indented or not.
bool isSignalLine(QLatin1StringView line);
// A line that begins, indented or not, with a keyword of the DBC format ("VERSION", "NS_", "BU_",
// "BO_", "CM_", "BA_DEF_", "VAL_", ...) followed by white space, ":" or the line end. A file
// without any such line is no DBC file.
bool isKeywordLine(QLatin1StringView line);

// The words of text between runs of white space.
Words words(QLatin1StringView text);

// A message line "BO_ <id> <name>: <length> <sender>".
struct MessageLine {
    QLatin1StringView id;
    QLatin1StringView name; // without its colon
    bool hasColon = false;
    QLatin1StringView length;
    QLatin1StringView sender;
    int fieldCount = 0; // 5 for a complete line
};
MessageLine messageLine(QLatin1StringView line);

// The fields of a signal line in the one form the reader takes them: "SG_", the name, the
// multiplexer mark when there is one, ":", the bit field, the scaling "(f,o)", the range
// "[min|max]", the unit and the receivers. Blanks inside the scaling and the range stay in those
// fields. A line without a colon gives its words unchanged.
Words signalFields(QLatin1StringView line);

} // namespace velmar::dbc_line_fields
