#pragma once

#include "busdb/signal_definition.h"

#include <nlohmann/json.hpp>

namespace velmar {

class JsonCursor;

// Key of the stored DBC database file that keeps, per message (same order as "obj_id"), the list
// of its signals with their real positions: objects with "name", "startBit", "length",
// "byteOrder" ("little_endian" or "big_endian"), "signed", "factor", "offset", "minimum",
// "maximum" and, when not empty, "unit", "multiplexer" and "values" (raw value as written to its
// description).
inline constexpr auto CAN_SIGNAL_LAYOUT = "CanSignalLayout";

nlohmann::ordered_json signalDefinitionToJson(const SignalDefinition& definition);
// Throws nlohmann::json::exception for an entry of the wrong shape.
SignalDefinition signalDefinitionFromJson(const nlohmann::ordered_json& entry);
// The same read from stored text at the cursor, which moves past the entry; throws
// JsonShapeError for an entry of the wrong shape.
SignalDefinition signalDefinitionFromText(JsonCursor& cursor);

} // namespace velmar
