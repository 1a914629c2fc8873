#pragma once

#include <nlohmann/json.hpp>

#include <optional>

namespace velmar {

// Where the filter popup saves the filter rows and loads them from (their saved form, see
// FilterHelper::convertRowsToMap). The application provides it; a grid without one offers
// no saving.
class KorvoFilterStore {
public:
    virtual ~KorvoFilterStore() = default;
    // Stores the map, replacing what was stored; an empty map removes it. Writing is all or
    // nothing. Throws KorvoFilterFileError with a message for the user.
    virtual void save(const nlohmann::ordered_json& map) = 0;
    // The stored map; none when nothing is stored. Throws KorvoFilterFileError when it cannot be
    // read.
    virtual std::optional<nlohmann::ordered_json> load() = 0;
};

} // namespace velmar
