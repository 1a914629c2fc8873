#pragma once

#include "busdb/bus_model_reader.h"
#include "busdb/ordered_map.h"
#include "busdb/parameter_can_obj.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace velmar {

// One entry of a stored per-message list: its value, or the reason it could not be read. The
// reason counts only when a message uses the entry (a LIN file's lists may hold entries that no
// frame refers to).
template <class T> class StoredEntry {
public:
    StoredEntry(T value) : _value(std::move(value)) {}
    static StoredEntry unreadable(std::string reason) {
        StoredEntry entry{T()};
        entry._reason = std::move(reason);
        return entry;
    }
    // Throws ModelReadError when the entry could not be read.
    const T& value() const {
        if (_reason)
            throw ModelReadError(*_reason);
        return _value;
    }

private:
    T _value;
    std::optional<std::string> _reason;
};

// The members of a stored database that the bus model is made of, read from the stored text or
// from its JSON tree, in file order.
struct StoredDatabaseLists {
    QList<qint64> ids;                          // "obj_id"
    QList<StoredEntry<qint64>> lengths;         // "obj_dlc"
    QList<StoredEntry<QString>> headers;        // "Header_Map"
    QList<StoredEntry<QStringList>> fieldLines; // "Data_Map"
    QList<StoredEntry<QStringList>> initLines;  // "Init_Data_Map"
    // "CanSignalLayout", when the file holds it as a list.
    std::optional<QList<StoredEntry<QList<SignalDefinition>>>> signalLayout;
    // "CanSignalAttr", when the file holds it.
    std::optional<OrderedMap<QString, SignalAttributeValues>> signalAttributes;
    QList<std::pair<QString, QString>> senders; // "node_sender" in file order
};

// Reads the lists from the stored text without building a JSON tree. Throws JsonSyntaxError for
// text that is not JSON and ModelReadError for JSON that does not hold a database.
StoredDatabaseLists storedListsFromText(std::string_view text);

// The same, and of the other members of the stored object those named in `keep`, as a JSON
// object in file order (a repeated member keeps its first place and its last value, as a JSON
// tree keeps it). Only these members are built as JSON; the rest is read once, for the lists.
StoredDatabaseLists storedListsFromText(std::string_view text,
                                        std::span<const std::string_view> keep,
                                        nlohmann::ordered_json& kept);

} // namespace velmar
