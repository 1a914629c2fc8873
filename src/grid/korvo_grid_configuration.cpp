/*
 * Supplies the light and dark style values, picks filter types for columns and blends ARGB
 * colours. Both filter methods draw on usableFilters(), and a configured default-choosing function
 * is passed these same settings, so it can call resolver() to turn a wanted kind into a type the
 * grid offers.
 */
#include "grid/korvo_grid_configuration.h"

#include "grid/korvo_column.h"

#include <algorithm>
#include <cmath>

namespace velmar {

KorvoGridStyleConfig KorvoGridStyleConfig::light() {
    return {};
}

KorvoGridStyleConfig KorvoGridStyleConfig::dark() {
    // Starts from the light defaults, so sizes, paddings, fonts and border switches are the same
    // in both styles.
    KorvoGridStyleConfig style;
    style.gridBackgroundColor = 0xFF111111;
    style.rowColor = 0xFF111111;
    style.activatedColor = 0xFF313131;
    style.checkedRowColor = 0x11202020;
    style.editCellColor = 0xFF666666;
    style.readOnlyEditCellColor = 0xFF222222;
    style.dragTargetColor = 0xFF313131;
    style.iconColor = 0x61FFFFFF;
    style.disabledIconColor = 0x1FFFFFFF;
    style.menuBackgroundColor = 0xFF414141;
    style.gridBorderColor = 0xFF666666;
    style.borderColor = 0xFF222222;
    style.activatedBorderColor = 0xFFFFFFFF;
    style.inactivatedBorderColor = 0xFF666666;
    style.textColor = 0xFFFFFFFF;
    return style;
}

KorvoFilterType KorvoGridColumnFilterConfig::resolver(const KorvoFilterType& kind) const {
    const std::vector<KorvoFilterType> usable = usableFilters();
    const auto found = std::ranges::find(usable, kind);
    // Reads front(), so the usable list must hold at least one type.
    return found != usable.end() ? *found : usable.front();
}

void KorvoGridColumnFilterConfig::applyColumnFilter(std::span<KorvoColumn* const> columns) const {
    for (KorvoColumn* column : columns) {
        column->defaultFilter = resolveDefaultColumnFilter
                                    ? resolveDefaultColumnFilter(*column, *this)
                                    : usableFilters().front();
    }
}

KorvoArgb blendArgb(KorvoArgb over, KorvoArgb under) {
    const double a = double(over >> 24) / 255.0;
    const double b = double(under >> 24) / 255.0;
    const double outA = a + b * (1 - a);
    // Two fully transparent colours would otherwise divide by zero below.
    if (outA <= 0)
        return 0;
    // Weights each colour by its alpha: 0x80FFFFFF over 0xFF000000 has a = 128/255, so each
    // channel becomes 128 and the result is 0xFF808080.
    auto channel = [&](int shift) {
        const double o = double((over >> shift) & 0xFF);
        const double u = double((under >> shift) & 0xFF);
        return KorvoArgb(std::lround((o * a + u * b * (1 - a)) / outA)) << shift;
    };
    return (KorvoArgb(std::lround(outA * 255)) << 24) | channel(16) | channel(8) | channel(0);
}

} // namespace velmar
