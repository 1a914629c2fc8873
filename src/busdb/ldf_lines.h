#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmar {

// The lines of an LDF as its reader takes them, with the file line number of each so that an
// error can name where it is.
struct LdfLines {
    QStringList lines;
    QList<int> fileLineNumbers;
};

// Splits the text at line feeds (a carriage return before one is dropped) and drops every line
// that is empty after trimming or that begins, after trimming, with "/*" or "//". The remaining
// lines are kept as they are, indentation and trailing comments included.
LdfLines prepareLdfLines(const QString& text);

// The file's bytes read as ISO-8859-1 (one character per byte), then prepared as above.
LdfLines prepareLdfLines(const QByteArray& latin1Content);

// What is wrong with a file that is no LDF at all, for a file whose nodes cannot be read: it is
// empty (nothing but white space), or none of its lines begins with a keyword of the LDF format
// ("LIN_description_file", "Nodes", "Signals", "Frames", ...). Nullopt for a file that has such a
// line.
std::optional<QString> whyNotAnLdf(const QByteArray& latin1Content);

} // namespace velmar
