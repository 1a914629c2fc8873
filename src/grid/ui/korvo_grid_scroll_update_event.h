#pragma once

#include "grid/korvo_grid_scroll.h"
#include "grid/ui/korvo_grid.h"

#include <QPointF>

namespace velmar {

// A pointer update of a selection or column drag that may scroll the body at its edges. The
// event manager posts it throttled (the first of every 10 ms); a drag's end calls stopScroll.
struct KorvoGridScrollUpdateEvent {
    QPointF offset; // the pointer, in the grid's coordinates
    KorvoGridScrollUpdateDirection scrollDirection = KorvoGridScrollUpdateDirection::all;

    void handler(KorvoGrid& grid) const { grid.scrollUpdate(offset, scrollDirection); }
    static void stopScroll(KorvoGrid& grid, KorvoGridScrollUpdateDirection scrollDirection) {
        grid.stopScroll(scrollDirection);
    }
};

} // namespace velmar
