#include "trace/trace_filter_flags.h"

#include "shell/pref_service.h"
#include "trace/trace_keys.h"

#include <QHash>

namespace velmar {

QStringList TraceFilterFlags::load(const QStringList& identifierKeys, qsizetype databaseIdCount) {
    QStringList flags(identifierKeys.size(), SHOWN);
    const auto stored = PrefService::getStringList(QString::fromLatin1(FILTER_PREF));
    if (!stored)
        return flags;

    const auto storedIds = PrefService::getStringList(QString::fromLatin1(FILTER_PREF_IDS));
    if (storedIds && storedIds->size() == stored->size()) {
        QHash<QString, QString> byIdentifier;
        for (qsizetype i = 0; i < storedIds->size(); ++i)
            byIdentifier.insert(storedIds->at(i), stored->at(i));
        for (qsizetype i = 0; i < identifierKeys.size(); ++i)
            flags[i] = byIdentifier.value(identifierKeys[i], SHOWN);
        return flags;
    }

    const qsizetype positional =
        std::min({stored->size(), identifierKeys.size(), std::max<qsizetype>(databaseIdCount, 0)});
    for (qsizetype i = 0; i < positional; ++i)
        flags[i] = stored->at(i);
    return flags;
}

void TraceFilterFlags::store(const QStringList& identifierKeys, const QList<bool>& checked) {
    QStringList flags;
    flags.reserve(checked.size());
    for (bool shown : checked)
        flags.append(shown ? SHOWN : HIDDEN);
    PrefService::setStringList(QString::fromLatin1(FILTER_PREF), flags);
    PrefService::setInt(QString::fromLatin1(FILTER_PREF_LENGTH), checked.size());
    if (identifierKeys.size() >= checked.size())
        PrefService::setStringList(QString::fromLatin1(FILTER_PREF_IDS),
                                   identifierKeys.first(checked.size()));
    else
        PrefService::remove(QString::fromLatin1(FILTER_PREF_IDS));
}

} // namespace velmar
