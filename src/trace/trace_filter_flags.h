#pragma once

#include <QList>
#include <QStringList>

namespace velmar {

// The identifier filter as the settings store keeps it: a "1" (shown) or "0" (hidden) flag per
// identifier key. Flags are matched to identifiers by key, so an identifier keeps its choice
// although the trace meets new identifiers in a different order in every session; an identifier
// without a stored choice is shown.
//
// Flags stored without their identifier keys (by an older version, or reset by the main window
// when it re-sends a database configuration) count by position for the loaded database's own
// identifiers only, which always come first and in the database's order.
class TraceFilterFlags {
public:
    static inline const QString SHOWN = QStringLiteral("1");
    static inline const QString HIDDEN = QStringLiteral("0");

    // One flag per entry of `identifierKeys`; `databaseIdCount` is the number of leading keys
    // that come from the loaded database.
    static QStringList load(const QStringList& identifierKeys, qsizetype databaseIdCount);

    // Stores one flag per entry of `checked` with its identifier key (entries beyond the keys
    // are stored without one) and their number.
    static void store(const QStringList& identifierKeys, const QList<bool>& checked);
};

} // namespace velmar
