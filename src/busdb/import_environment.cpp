/*
 * Writes default layout entries to PrefService under prefix, element name and index, and words the
 * notice for an import stopped by a failed layout save.
 */
#include "busdb/import_environment.h"

#include "busdb/busdb_keys.h"
#include "shell/pref_service.h"

namespace velmar {

void resetLayoutSettings(const QString& prefix, int plotCount, bool gridTiles) {
    // Both bounds are inclusive; index 7 stores "7/", with nothing after the slash.
    const auto reset = [&prefix](const char* element, int first, int last) {
        for (int k = first; k <= last; ++k)
            PrefService::setString(prefix + QLatin1String(element) + QString::number(k),
                                   QString::number(k) + QLatin1Char('/'));
    };
    reset(ICON_ELEMENTS, 0, 29);
    if (gridTiles)
        reset(SET_GRID_STAT_ELEMENTS, 0, 3);
    // A plotCount of 0 or -1 writes no plot entry, so those stored earlier stay.
    reset(SET_PLOT_ELEMENTS, 0, plotCount - 1);
    reset(GAUGE_ELEMENTS, 0, 5);
    reset(BOTTOM_NAVIGATION_BAR, 1, 4);
}

QString layoutKeptText(const QString& failure) {
    return failure +
           QStringLiteral(" Nothing was imported, so that the layout is kept; it is saved "
                          "again at the next import, restart or close.");
}

} // namespace velmar
