#pragma once

#include "busdb/can_signal_obj.h"
#include "busdb/shared_values.h"
#include "busdb/signal_definition.h"

#include <nlohmann/json.hpp>

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace velmar {

class JsonCursor;
class JsonPrettyWriter;

// Key of the stored DBC database file that keeps, per message (same order as "obj_id"), the list
// of its signals with their real positions: objects with "name", "startBit", "length",
// "byteOrder" ("little_endian" or "big_endian"), "signed", "factor", "offset", "minimum",
// "maximum" and, when not empty, "unit", "multiplexer" and "values" (raw value as written to its
// description).
inline constexpr auto CAN_SIGNAL_LAYOUT = "CanSignalLayout";

// A signal's value descriptions as read from the file: raw value as written and its description,
// repeated values already merged.
using ValueDescriptionSpan = std::span<const std::pair<QLatin1StringView, QLatin1StringView>>;

// The descriptions as a JSON object of raw value to description.
void writeValueDescriptions(JsonPrettyWriter& writer, ValueDescriptionSpan descriptions);
// A signal's entry of the layout list.
void writeSignalLayoutEntry(JsonPrettyWriter& writer, const CanSignalObj& signal,
                            ValueDescriptionSpan descriptions);
// Throws nlohmann::json::exception for an entry of the wrong shape.
SignalDefinition signalDefinitionFromJson(const nlohmann::ordered_json& entry);
using ValueDescriptions = QList<QPair<QString, QString>>;

// Texts and value tables that entries read one after another may share. Each is found again by
// the bytes it was read from, so that a repeat is neither decoded nor allocated anew; value
// tables are keyed by views of the stored text, which must outlive the pool.
class SignalTextPool {
public:
    QString text(std::string_view utf8);
    // The table at the cursor, which stands on its "{" and moves past its "}"; read() decodes
    // it from there the first time its bytes are met.
    ValueDescriptions valueTable(JsonCursor& cursor, ValueDescriptions (*read)(JsonCursor&));

private:
    struct BytesHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view bytes) const {
            return std::hash<std::string_view>()(bytes);
        }
    };
    std::unordered_map<std::string, QString, BytesHash, std::equal_to<>> _texts;
    std::unordered_map<std::string_view, ValueDescriptions> _tablesByText;
    SharedValues<ValueDescriptions> _tables;
    std::string_view _lastTableBytes;
    ValueDescriptions _lastTable;
};

// The same read from stored text at the cursor, which moves past the entry; throws
// JsonShapeError for an entry of the wrong shape. Units, multiplexer marks and value tables
// equal to ones read before share their data through pool.
SignalDefinition signalDefinitionFromText(JsonCursor& cursor, SignalTextPool& pool);

} // namespace velmar
