#pragma once

#include "trace/recent_key_map.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>

namespace velmar {

// The identifier filter as the settings store keeps it: a "1" (shown) or "0" (hidden) flag per
// identifier key. Flags are matched to identifiers by key, so an identifier keeps its choice
// although the trace meets new identifiers in a different order in every session; an identifier
// without a stored choice is shown.
//
// The dialog lists only the identifiers held now, but a choice outlives its identifier's leaving
// the list: the store keeps the choices of identifiers no longer listed behind the listed ones, so
// that one a later file or the bus brings back gets its choice again, and so that the dialog's
// "SelectAll" and "UnselectAll" reach them too.
//
// Flags stored without their identifier keys (by an older version, or reset by the main window
// when it re-sends a database configuration) count by position for the loaded database's own
// identifiers only, which always come first and in the database's order.
class TraceFilterFlags {
public:
    static inline const QString SHOWN = QStringLiteral("1");
    static inline const QString HIDDEN = QStringLiteral("0");
    // How many identifiers that are not listed keep their choice: beyond them the shown ones
    // listed longest ago are forgotten first (and come back shown, as if never met), the hidden
    // ones only when hidden ones alone fill the bound, so that files of ever new identifiers can
    // neither grow the settings without bound nor push out the identifiers the user hid.
    static constexpr qsizetype UNLISTED_KEPT = IDENTIFIERS_KEPT;

    // One flag per entry of `identifierKeys`; `databaseIdCount` is the number of leading keys
    // that come from the loaded database.
    static QStringList load(const QStringList& identifierKeys, qsizetype databaseIdCount);
    // The flags stored with their identifier keys, by key; empty when they were stored without
    // them.
    static QHash<QString, QString> loadByIdentifier();

    // Stores one flag per entry of `checked` with its identifier key (entries beyond the keys
    // are stored without one, and the choices of identifiers not listed are given up) and their
    // number. After them stay the identifiers stored before with a choice that `identifierKeys`
    // does not hold, the most recently listed first, at most UNLISTED_KEPT (the hidden ones kept
    // before the shown ones): with the choice they had, or, given `unlistedShown`, all shown (true)
    // or all hidden (false).
    static void store(const QStringList& identifierKeys, const QList<bool>& checked,
                      std::optional<bool> unlistedShown = std::nullopt);
};

} // namespace velmar
