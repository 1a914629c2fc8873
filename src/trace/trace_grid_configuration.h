#pragma once

#include "grid/korvo_grid_configuration.h"

#include <QString>

#include <optional>

namespace velmar::trace_grid {

// The trace grid's configuration: the grid's dark style when the theme is "dark", its light style
// otherwise (unset counts as light); the ten filter types (trace_filter_types::all()) with
// Contains as every column's default and 300 ms between the last edit in the column filter row
// and the filtering; the grid's default scrollbar and sizes.
KorvoGridConfiguration configuration(const std::optional<QString>& theme);
// The same for the stored theme (APPL_THEME).
KorvoGridConfiguration configurationFromSettings();

} // namespace velmar::trace_grid
