/*
 * Keeps the trace grid's filter as one JSON file in the work folder and puts it back into the
 * grid. Saving and loading both take their location from the path lookup, and both turn storage
 * errors into KorvoFilterFileError, the one type that the default-filter step catches and returns
 * as text.
 */
#include "trace/trace_filter_file.h"

#include "busdb/enciphered_json_file.h"
#include "grid/korvo_grid_state_manager.h"
#include "shell/pref_service.h"
#include "shell/shell_keys.h"

#include <QFile>

namespace velmar {

namespace {

constexpr auto CREATED_BY = "Velmar trace filter";

} // namespace

std::optional<QString> TraceFilterFile::path() {
    const std::optional<QString> folder = PrefService::getString(APPL_WORK_LOCAL_PATH);
    if (!folder || folder->isEmpty())
        return std::nullopt;
    // No separator is added here, so it has to come from the folder text or from FILE_NAME.
    return *folder + QLatin1String(FILE_NAME);
}

void TraceFilterFile::save(const nlohmann::ordered_json& map) {
    const std::optional<QString> file = path();
    if (!file)
        return;
    // An empty map deletes the file, so the next load finds no filter. The existence check matters
    // because QFile::remove() returns false for a missing file, which would throw here.
    if (map.empty()) {
        if (QFile::exists(*file) && !QFile::remove(*file))
            throw KorvoFilterFileError(QStringLiteral("The saved filter %1 could not be removed.")
                                           .arg(*file)
                                           .toStdString());
        return;
    }
    try {
        EncipheredJsonFile::write(*file, map, QString::fromLatin1(CREATED_BY));
    } catch (const StoredFileError& error) {
        throw KorvoFilterFileError(error.what());
    }
}

std::optional<nlohmann::ordered_json> TraceFilterFile::load() {
    const std::optional<QString> file = path();
    if (!file || !QFile::exists(*file))
        return std::nullopt;
    try {
        return EncipheredJsonFile::read(*file);
    } catch (const StoredFileError& error) {
        throw KorvoFilterFileError(error.what());
    }
}

// A returned text is the failure message; nullopt covers a filter applied as well as none to
// apply.
std::optional<QString>
TraceFilterFile::loadDefaultFilter(KorvoGridStateManager& stateManager,
                                   const std::vector<KorvoFilterType>& types) {
    try {
        TraceFilterFile store;
        const std::optional<nlohmann::ordered_json> map = store.load();
        if (!map)
            return std::nullopt;
        std::vector<KorvoFilterRow> rows =
            FilterHelper::convertMapToRows(*map, KorvoFilterTypes::usable(types));
        // Without rows the state manager is not called, so its current filter stays.
        if (!rows.empty())
            stateManager.setFilterWithFilterRows(std::move(rows));
        return std::nullopt;
    } catch (const KorvoFilterFileError& error) {
        return QStringLiteral("The saved trace filter was not applied: %1")
            .arg(QString::fromUtf8(error.what()));
    }
}

} // namespace velmar
