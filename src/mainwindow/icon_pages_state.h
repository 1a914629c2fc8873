#pragma once

#include <QString>

namespace velmar {

// How the main page lays out its 30 signal icons in pages: icons per page (zoomed by the
// signal-group header and stored as "numberOfIconBar"), grid columns, page count, the page shown,
// and the aspect ratios and sizes that depend on the window width. Single-threaded.
class IconPagesState {
public:
    static constexpr int MIN_ICONS_PER_PAGE = 4;
    static constexpr int MAX_ICONS_PER_PAGE = 12;
    static constexpr int ZOOM_STEP = 2;
    static constexpr int DEFAULT_ICONS_PER_PAGE = 6;
    static constexpr int WIDE_COLUMNS = 3;
    static constexpr int NARROW_COLUMNS = 2;
    // Below this window width the pages show one column of narrow tiles.
    static constexpr double NARROW_WIDTH = 600;

    // Reads "numberOfIconBar".
    IconPagesState();

    // Three columns when the page's split weight is above 0.5, else two; sets the icons per page
    // and the page count again.
    void setIconColumns(int columns);
    void setPageIndex(int page);
    // The header's arrows: two icons more or fewer per page, within 4..12, stored.
    void zoomIn();
    void zoomOut();
    // The header's slider: the count in zoom steps within 4..12, stored.
    void zoomTo(int iconsPerPage);

    int iconsPerPage() const { return _iconsPerPage; }
    int iconColumns() const { return _iconColumns; }
    int iconPageCount() const { return _iconPageCount; }
    int iconPageIndex() const { return _iconPageIndex; }

    // "Signal Groups" followed by the page number and " :".
    QString headerTitle() const;
    // Width / height of the pages view in a window `width` wide.
    double pagesAspectRatio(double width) const;
    int gridColumns(double width) const;
    // Width / height of one tile.
    double tileAspectRatio(double width) const;
    double ledRadius(double width) const;
    double digitSize() const;
    // The icon slot of tile `position` on page `page`; -1 for an empty tile past the last slot.
    int slotAt(int page, int position) const;

private:
    void relayout();
    static int storedIconsPerPage();

    int _iconsPerPage = DEFAULT_ICONS_PER_PAGE;
    int _iconColumns = NARROW_COLUMNS;
    int _iconPageCount = 4;
    int _iconPageIndex = 0;
};

} // namespace velmar
