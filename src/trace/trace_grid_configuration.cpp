/*
 * Assembles the trace grid's configuration from a base style chosen by theme, then overwrites the
 * column filter settings on it; the settings variant only supplies the stored theme.
 */
#include "trace/trace_grid_configuration.h"

#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "trace/trace_filter_types.h"

namespace velmar::trace_grid {

namespace {

// The column is ignored, so each one gets the same default, passed through the grid's own
// resolver.
KorvoFilterType containsByDefault(const KorvoColumn&, const KorvoGridColumnFilterConfig& config) {
    return config.resolver(KorvoFilterTypes::contains());
}

} // namespace

KorvoGridConfiguration configuration(const std::optional<QString>& theme) {
    // An unset optional never equals "dark", so it falls to the light style.
    KorvoGridConfiguration result = theme == QStringLiteral("dark")
                                        ? KorvoGridConfiguration::dark()
                                        : KorvoGridConfiguration::light();
    result.columnFilter.filters = trace_filter_types::all();
    result.columnFilter.resolveDefaultColumnFilter = containsByDefault;
    result.columnFilter.debounceMilliseconds = 300;
    return result;
}

KorvoGridConfiguration configurationFromSettings() {
    return configuration(PrefService::getString(APPL_THEME));
}

} // namespace velmar::trace_grid
