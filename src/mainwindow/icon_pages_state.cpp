/*
 * Works out how the signal icons are spread over pages and which proportions the tiles get.
 * relayout() derives the icons per page, the page count and a valid page index from the column
 * count and the stored zoom; the getters only compute from these results. The zoom methods write
 * the setting first and then let relayout() read it back. With three columns the count is fixed at
 * the maximum, so a stored zoom shows only after the return to two columns.
 */
#include "mainwindow/icon_pages_state.h"

#include "cards/card_layout.h"
#include "cards/card_settings.h"
#include "mainwindow/home_page_keys.h"
#include "shell/pref_service.h"

#include <algorithm>
#include <array>

namespace velmar {

namespace {

// Per icons-per-page count (index count - 1): the divisors of the pages' aspect ratio 3 on wide
// and narrow windows, and the tile aspect ratios of two-column pages.
constexpr std::array<double, 12> WIDE_PAGE_DIVISORS{1.2, 1.2, 1.2, 1.2, 1.4, 1.4,
                                                    1.4, 1.4, 1.5, 1.5, 1.5, 1.7};
constexpr std::array<double, 12> NARROW_PAGE_DIVISORS{2.2, 2.2, 2.2, 2.2, 2.4, 2.4,
                                                      2.4, 2.4, 2.5, 2.5, 2.5, 2.5};
constexpr std::array<double, 12> TILE_RATIOS{2.0, 2.0, 2.0, 3.0, 4.0, 4.0,
                                             4.0, 5.0, 6.0, 5.8, 8.0, 6.0};

} // namespace

IconPagesState::IconPagesState() {
    relayout();
}

int IconPagesState::storedIconsPerPage() {
    // A count outside the zoom range (hand-edited or from an older file) would leave pages empty
    // or divide by nothing.
    return std::clamp(
        int(card_settings::number(home_keys::numberOfIconBar, DEFAULT_ICONS_PER_PAGE)),
        MIN_ICONS_PER_PAGE, MAX_ICONS_PER_PAGE);
}

void IconPagesState::relayout() {
    _iconsPerPage = _iconColumns == WIDE_COLUMNS ? MAX_ICONS_PER_PAGE : storedIconsPerPage();
    // Rounds up so that a partly filled last page counts: 30 slots at 12 per page give 41 / 12 = 3
    // pages, at 4 per page 33 / 4 = 8.
    _iconPageCount = (ICON_SLOTS + _iconsPerPage - 1) / _iconsPerPage;
    // Fewer pages may remain after a zoom: index 7 of 8 pages becomes 2 when 3 are left.
    _iconPageIndex = std::min(_iconPageIndex, _iconPageCount - 1);
}

void IconPagesState::setIconColumns(int columns) {
    _iconColumns = columns;
    relayout();
}

void IconPagesState::setPageIndex(int page) {
    _iconPageIndex = std::clamp(page, 0, _iconPageCount - 1);
}

void IconPagesState::zoomIn() {
    if (_iconsPerPage < MAX_ICONS_PER_PAGE)
        PrefService::setInt(QString::fromLatin1(home_keys::numberOfIconBar),
                            _iconsPerPage + ZOOM_STEP);
    relayout();
}

void IconPagesState::zoomOut() {
    if (_iconsPerPage > MIN_ICONS_PER_PAGE)
        PrefService::setInt(QString::fromLatin1(home_keys::numberOfIconBar),
                            _iconsPerPage - ZOOM_STEP);
    relayout();
}

void IconPagesState::zoomTo(int iconsPerPage) {
    // Integer division rounds an odd count down to a full step: 7 / 2 * 2 = 6.
    const int step = std::clamp(iconsPerPage, MIN_ICONS_PER_PAGE, MAX_ICONS_PER_PAGE) / ZOOM_STEP;
    PrefService::setInt(QString::fromLatin1(home_keys::numberOfIconBar), step * ZOOM_STEP);
    relayout();
}

QString IconPagesState::headerTitle() const {
    return QStringLiteral("Signal Groups") + QString::number(_iconPageIndex + 1) +
           QStringLiteral(" :");
}

// The count stays within 4..12, so the table indexes stay within 3..11. Six icons give 3.0 / 2.4 =
// 1.25 on a narrow window.
double IconPagesState::pagesAspectRatio(double width) const {
    if (width < NARROW_WIDTH)
        return 3.0 / NARROW_PAGE_DIVISORS[_iconsPerPage - 1];
    if (_iconColumns == WIDE_COLUMNS)
        return 3.5;
    return 3.0 / WIDE_PAGE_DIVISORS[_iconsPerPage - 1];
}

int IconPagesState::gridColumns(double width) const {
    return width >= NARROW_WIDTH ? _iconColumns : 1;
}

double IconPagesState::tileAspectRatio(double width) const {
    if (width < NARROW_WIDTH)
        return 7.0;
    if (_iconColumns == WIDE_COLUMNS)
        return 6.0;
    return TILE_RATIOS[_iconsPerPage - 1];
}

double IconPagesState::ledRadius(double width) const {
    if (width < NARROW_WIDTH || _iconsPerPage > 8)
        return 20;
    return _iconsPerPage > 4 ? 25 : 30;
}

double IconPagesState::digitSize() const {
    return _iconsPerPage < 9 ? 20 : 15;
}

// At 12 icons per page, page 2 ends its slots at position 5 (slot 29); position 6 gives 30 and so
// -1.
int IconPagesState::slotAt(int page, int position) const {
    const int slot = _iconsPerPage * page + position;
    return slot < ICON_SLOTS ? slot : -1;
}

} // namespace velmar
