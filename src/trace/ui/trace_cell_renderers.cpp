/*
 * Turns the marked parts of a cell's text into text runs and wraps that step as a column renderer,
 * choosing how the text is split by the column's kind.
 */
#include "trace/ui/trace_cell_renderers.h"

#include "grid/korvo_cell.h"

namespace velmar::trace_cell_renderers {

QList<KorvoTextRun> runs(const QList<trace_grid::Part>& parts, KorvoArgb primaryColor) {
    QList<KorvoTextRun> result;
    result.reserve(parts.size());
    for (const trace_grid::Part& part : parts) {
        KorvoTextRun run{part.text, part.bold, std::nullopt};
        if (part.bold)
            run.color = primaryColor;
        result.append(std::move(run));
    }
    return result;
}

KorvoColumn::Renderer rendererFor(trace_grid::Column::Renderer kind, KorvoArgb primaryColor) {
    using Kind = trace_grid::Column::Renderer;
    const auto split =
        kind == Kind::PerByteMarks ? &trace_grid::perByteParts : &trace_grid::wholeTextParts;
    if (kind == Kind::Plain)
        return {};
    // Split function and colour are captured by value, so a renderer keeps the colour it was made
    // with; a new palette needs new renderers.
    return [split, primaryColor](const KorvoColumnRendererContext& context) {
        return runs(split(context.cell->value().toString()), primaryColor);
    };
}

} // namespace velmar::trace_cell_renderers
