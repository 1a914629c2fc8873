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

// The stored choices of the identifiers `listed` does not hold, in the stored order (from those
// listed at the last OK to those listed longest ago), given `unlistedShown` all shown or all
// hidden, at most UNLISTED_KEPT. Over the bound the shown ones make room first: every identifier
// listed at an OK leaves a choice, mostly a shown one, and files of ever new identifiers must not
// push out the few the user hid. A shown choice forgotten costs little: the identifier comes back
// shown all the same, only a later "UnselectAll" no longer reaches it.
QList<std::pair<QString, QString>> keptUnlisted(const QSet<QString>& listed,
                                                std::optional<bool> unlistedShown) {
    QList<std::pair<QString, QString>> unlisted;
    const std::optional<StoredFlags> stored = readStored();
    if (!stored)
        return unlisted;
    QSet<QString> met = listed;
    for (qsizetype i = 0; i < stored->identifierKeys.size(); ++i) {
        const QString& key = stored->identifierKeys[i];
        const QString& flag = stored->flags[i];
        // A flag that is neither is no choice.
        if ((flag != TraceFilterFlags::SHOWN && flag != TraceFilterFlags::HIDDEN) ||
            met.contains(key))
            continue;
        met.insert(key);
        unlisted.append({key, unlistedShown ? (*unlistedShown ? TraceFilterFlags::SHOWN
                                                              : TraceFilterFlags::HIDDEN)
                                            : flag});
    }
    const qsizetype hidden =
        std::count_if(unlisted.begin(), unlisted.end(),
                      [](const auto& choice) { return choice.second == TraceFilterFlags::HIDDEN; });
    qsizetype hiddenRoom = TraceFilterFlags::UNLISTED_KEPT;
    qsizetype shownRoom = std::max<qsizetype>(TraceFilterFlags::UNLISTED_KEPT - hidden, 0);
    QList<std::pair<QString, QString>> kept;
    for (auto& choice : unlisted) {
        qsizetype& room = choice.second == TraceFilterFlags::HIDDEN ? hiddenRoom : shownRoom;
        if (room > 0) {
            --room;
            kept.append(std::move(choice));
        }
    }
    return kept;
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
    for (const auto& [key, flag] :
         keptUnlisted(QSet<QString>(keys.begin(), keys.end()), unlistedShown)) {
        keys.append(key);
        flags.append(flag);
    }
    PrefService::setStringList(QString::fromLatin1(FILTER_PREF), flags);
    PrefService::setInt(QString::fromLatin1(FILTER_PREF_LENGTH), flags.size());
    PrefService::setStringList(QString::fromLatin1(FILTER_PREF_IDS), keys);
}

} // namespace velmar
