#include "trace/trace_filter_flags.h"

#include "shell/pref_service.h"
#include "trace/trace_keys.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace velmar {

namespace {

struct StoredFlags {
    QStringList flags;
    // Parallel to flags; empty when the flags were stored without their keys.
    QStringList identifierKeys;
};

std::optional<StoredFlags> readStored() {
    const auto flags = PrefService::getStringList(QString::fromLatin1(FILTER_PREF));
    if (!flags)
        return std::nullopt;
    const auto keys = PrefService::getStringList(QString::fromLatin1(FILTER_PREF_IDS));
    if (keys && keys->size() == flags->size())
        return StoredFlags{*flags, *keys};
    return StoredFlags{*flags, {}};
}

QHash<QString, QString> byIdentifier(const StoredFlags& stored) {
    QHash<QString, QString> flags;
    for (qsizetype i = 0; i < stored.identifierKeys.size(); ++i)
        flags.insert(stored.identifierKeys[i], stored.flags[i]);
    return flags;
}

} // namespace

QStringList TraceFilterFlags::load(const QStringList& identifierKeys, qsizetype databaseIdCount) {
    QStringList flags(identifierKeys.size(), SHOWN);
    const std::optional<StoredFlags> stored = readStored();
    if (!stored)
        return flags;

    if (!stored->identifierKeys.isEmpty()) {
        const QHash<QString, QString> choices = byIdentifier(*stored);
        for (qsizetype i = 0; i < identifierKeys.size(); ++i)
            flags[i] = choices.value(identifierKeys[i], SHOWN);
        return flags;
    }

    const qsizetype positional = std::min(
        {stored->flags.size(), identifierKeys.size(), std::max<qsizetype>(databaseIdCount, 0)});
    for (qsizetype i = 0; i < positional; ++i)
        flags[i] = stored->flags.at(i);
    return flags;
}

QHash<QString, QString> TraceFilterFlags::loadByIdentifier() {
    const std::optional<StoredFlags> stored = readStored();
    return stored ? byIdentifier(*stored) : QHash<QString, QString>();
}

void TraceFilterFlags::store(const QStringList& identifierKeys, const QList<bool>& checked,
                             std::optional<bool> unlistedShown) {
    QStringList flags;
    flags.reserve(checked.size());
    for (bool shown : checked)
        flags.append(shown ? SHOWN : HIDDEN);
    if (identifierKeys.size() < checked.size()) {
        PrefService::setStringList(QString::fromLatin1(FILTER_PREF), flags);
        PrefService::setInt(QString::fromLatin1(FILTER_PREF_LENGTH), flags.size());
        PrefService::remove(QString::fromLatin1(FILTER_PREF_IDS));
        return;
    }

    QStringList keys = identifierKeys.first(checked.size());
    // A stored list runs from the identifiers listed at the last OK to those listed longest ago.
    QSet<QString> kept(keys.begin(), keys.end());
    qsizetype unlisted = 0;
    if (const std::optional<StoredFlags> stored = readStored()) {
        for (qsizetype i = 0; i < stored->identifierKeys.size() && unlisted < UNLISTED_KEPT; ++i) {
            const QString& key = stored->identifierKeys[i];
            const QString& flag = stored->flags[i];
            // A flag that is neither is no choice.
            if ((flag != SHOWN && flag != HIDDEN) || kept.contains(key))
                continue;
            kept.insert(key);
            keys.append(key);
            flags.append(unlistedShown ? (*unlistedShown ? SHOWN : HIDDEN) : flag);
            ++unlisted;
        }
    }
    PrefService::setStringList(QString::fromLatin1(FILTER_PREF), flags);
    PrefService::setInt(QString::fromLatin1(FILTER_PREF_LENGTH), flags.size());
    PrefService::setStringList(QString::fromLatin1(FILTER_PREF_IDS), keys);
}

} // namespace velmar
