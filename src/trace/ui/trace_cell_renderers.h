#pragma once

#include "grid/korvo_column.h"
#include "trace/trace_grid_rows.h"

namespace velmar {

// The trace grid's cell renderers: the parts of a marked text (see trace_grid::perByteParts and
// wholeTextParts) as text runs, the changed ones bold in the theme's primary colour.
namespace trace_cell_renderers {

QList<KorvoTextRun> runs(const QList<trace_grid::Part>& parts, KorvoArgb primaryColor);

// The renderer for a trace column's kind; none for a plain column.
KorvoColumn::Renderer rendererFor(trace_grid::Column::Renderer kind, KorvoArgb primaryColor);

} // namespace trace_cell_renderers
} // namespace velmar
