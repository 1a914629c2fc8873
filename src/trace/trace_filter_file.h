#pragma once

#include "grid/korvo_filter_helper.h"
#include "grid/korvo_filter_store.h"

#include <QString>

#include <optional>

namespace velmar {

class KorvoGridStateManager;

// The trace grid's saved column filter: "<work folder>/Trace_Filter.json", an enciphered JSON
// file (EncipheredJsonFile) holding the filter rows' saved form. Without a work folder
// (APPL_WORK_LOCAL_PATH unset or empty) nothing is stored or read.
//
// User-interface thread only (it reads the settings store).
class TraceFilterFile : public KorvoFilterStore {
public:
    static constexpr auto FILE_NAME = "/Trace_Filter.json";

    // The file's path; none without a work folder.
    static std::optional<QString> path();

    // Written to a temporary file renamed over the old one, so a failed write keeps the old
    // filter; an empty map removes the file.
    void save(const nlohmann::ordered_json& map) override;
    std::optional<nlohmann::ordered_json> load() override;

    // Restores the saved filter into the grid once at start (load_default_filter): the whole file
    // is read and checked first, so a damaged file applies nothing. Returns the problem to tell
    // the user, if any; a missing file or work folder is none.
    static std::optional<QString> loadDefaultFilter(KorvoGridStateManager& stateManager,
                                                    const std::vector<KorvoFilterType>& types);
};

} // namespace velmar
