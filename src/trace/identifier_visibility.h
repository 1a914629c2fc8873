#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

namespace velmar {

// Which identifiers' records the identifier filter lets through, as a copy that a worker thread
// may read: a listed identifier key by its flag, a key the list does not hold by one rule for all
// of them (the list stops growing at a few thousand keys, and those beyond it are shown).
struct IdentifierVisibility {
    QHash<QByteArray, bool> listed; // identifier key: shown
    bool unlistedShown = false;

    bool shows(QByteArrayView identifierKey) const {
        const auto flag =
            listed.constFind(QByteArray::fromRawData(identifierKey.data(), identifierKey.size()));
        return flag == listed.cend() ? unlistedShown : *flag;
    }
};

} // namespace velmar
