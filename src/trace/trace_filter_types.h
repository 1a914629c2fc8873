#pragma once

#include "grid/korvo_filter_type.h"

#include <vector>

namespace velmar {

// The filter types the trace grid offers beyond the grid's eight.
namespace trace_filter_types {

// "Comma separated contains": the search text split at every ","; a row passes when its cell text
// contains any piece, ignoring case. An empty piece (",," or a comma at either end) passes every
// row.
KorvoFilterType CommaSeparatedFilter();
// "Empty contents": a row passes when its cell text is empty; the search text only switches the
// filter row on.
KorvoFilterType EmptyFilter();

// The grid's eight, then "Empty contents" and "Comma separated contains".
std::vector<KorvoFilterType> all();

} // namespace trace_filter_types

} // namespace velmar
