#pragma once

#include "busdb/saturated_integer.h"

#include <nlohmann/json.hpp>

#include <span>
#include <string_view>

namespace velmar {

// Parses JSON text into key-ordered JSON. nlohmann's own parser inserts every object member
// through the ordered map's one-by-one key search, which takes seconds for the large objects of
// a big database ("CanSignalAttr" with tens of thousands of keys); this reader keeps that cost
// linear. A repeated key keeps its first place and takes the last value, as with nlohmann.
// Throws nlohmann::json::parse_error for text that is not JSON.
nlohmann::ordered_json parseOrderedJson(std::string_view text);

// The same, but of a top-level object only the members named in `members` are built; the others
// are still read through, so text that is not JSON is an error as with parseOrderedJson. For a
// caller that needs a few small members of a large document. A top-level value that is not an
// object is returned whole.
nlohmann::ordered_json parseOrderedJsonMembers(std::string_view text,
                                               std::span<const std::string_view> members);

// A stored value as a 64-bit integer, like get<qint64>() but for a double beyond the integer's
// range, which saturates instead of being undefined. A boolean counts as 0 or 1: nlohmann converts
// it to long long (qint64), though not to its own integer type.
inline std::int64_t integerOf(const nlohmann::ordered_json& value) {
    return value.is_number_float() ? saturatedInt64(value.get<double>())
                                   : value.get<long long>();
}

} // namespace velmar
