#pragma once

#include "grid/korvo_filter_type.h"

#include <QString>

#include <QtGlobal>

#include <memory>
#include <span>
#include <vector>

namespace velmar {

class KorvoColumn;
class KorvoGridShortcut;

// Colours as ARGB, like QRgb, so that the logic needs no GUI module.
using KorvoArgb = quint32;

// Inner margins of titles, filter cells and cells.
struct KorvoInsets {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    bool operator==(const KorvoInsets&) const = default;
};

// Colours, sizes and switches of one grid. The two sets the trace sheet uses are light() and
// dark(); copies with changes are made by assigning to a copy.
struct KorvoGridStyleConfig {
    bool enableColumnBorderVertical = true;
    bool enableColumnBorderHorizontal = true;
    bool enableCellBorderVertical = true;
    bool enableCellBorderHorizontal = true;
    KorvoArgb gridBackgroundColor = 0xFFFFFFFF;
    KorvoArgb rowColor = 0xFFFFFFFF;
    KorvoArgb activatedColor = 0xFFDCF5FF;
    KorvoArgb checkedRowColor = 0x11757575;
    KorvoArgb editCellColor = 0xFFFFFFFF;
    KorvoArgb readOnlyEditCellColor = 0xFFDBDBDC;
    KorvoArgb dragTargetColor = 0xFFDCF5FF;
    KorvoArgb iconColor = 0x42000000;
    KorvoArgb disabledIconColor = 0x1F000000;
    KorvoArgb menuBackgroundColor = 0xFFFFFFFF;
    KorvoArgb gridBorderColor = 0xFFA1A5AE;
    KorvoArgb borderColor = 0xFFDDE2EB;
    KorvoArgb activatedBorderColor = 0xFF03A9F4;
    KorvoArgb inactivatedBorderColor = 0xFFC4C7CC;
    KorvoArgb textColor = 0xFF000000; // of columnTextStyle and cellTextStyle
    double iconSize = 18;
    double rowHeight = 45;
    double columnHeight = 45;
    double columnFilterHeight = 45;
    KorvoInsets defaultColumnTitlePadding{10, 0, 10, 0};
    KorvoInsets defaultColumnFilterPadding{5, 5, 5, 5};
    KorvoInsets defaultCellPadding{10, 0, 10, 0};
    double columnFontSize = 14;
    int columnFontWeight = 600;
    double cellFontSize = 14;
    double gridBorderRadius = 0;

    static KorvoGridStyleConfig light();
    static KorvoGridStyleConfig dark();
    bool operator==(const KorvoGridStyleConfig&) const = default;
};

// The grid's own scrollbar.
struct KorvoGridScrollbarConfig {
    double scrollbarThickness = 8;
    double scrollbarThicknessWhileDragging = 8;
    // Width of the bands along the right and bottom edges in which a hovering mouse shows the bar.
    double hoverWidth = 16;
    double scrollbarRadius = 60;
    double scrollbarRadiusWhileDragging = 4;
    bool operator==(const KorvoGridScrollbarConfig&) const = default;
};

// How dragging a column's edge resizes (KorvoResizeMode) is kept by the state manager; automatic
// sizing is never configured.
enum class KorvoAutoSizeMode { none };

struct KorvoGridColumnSizeConfig {
    KorvoAutoSizeMode autoSizeMode = KorvoAutoSizeMode::none;
    bool operator==(const KorvoGridColumnSizeConfig&) const = default;
};

// Every text the grid paints.
struct KorvoGridLocaleText {
    QString loadingText = QStringLiteral("Loading");
    // column menu
    QString unfreezeText = QStringLiteral("Unfreeze");
    QString freezeToStartText = QStringLiteral("Freeze to start");
    QString freezeToEndText = QStringLiteral("Freeze to end");
    QString autoFitText = QStringLiteral("Auto fit");
    QString hideColumnText = QStringLiteral("Hide column");
    QString setColumnsText = QStringLiteral("Set columns");
    QString setFilterText = QStringLiteral("Set filter");
    QString resetFilterText = QStringLiteral("Reset filter");
    // set-columns popup
    QString columnTitleText = QStringLiteral("Column title");
    // filter popup
    QString filterColumnText = QStringLiteral("Column");
    QString filterTypeText = QStringLiteral("Type");
    QString filterValueText = QStringLiteral("Value");
    QString allColumnsText = QStringLiteral("All columns");
    bool operator==(const KorvoGridLocaleText&) const = default;
};

// The row filter's settings: the filter types offered (the eight built-in ones when none are
// listed; an application extends them with KorvoFilterTypes::builtIn() plus its own) and the
// quiet time after the last edit in the column filter row before the rows are filtered.
struct KorvoGridColumnFilterConfig {
    // Chooses a column's default filter type, asking the settings' resolver for a type. A plain
    // function, so that two settings compare equal exactly when they name the same one.
    using ResolveDefaultColumnFilter =
        KorvoFilterType (*)(const KorvoColumn& column, const KorvoGridColumnFilterConfig& config);

    std::vector<KorvoFilterType> filters;
    // None: every column's default is the first usable type.
    ResolveDefaultColumnFilter resolveDefaultColumnFilter = nullptr;
    int debounceMilliseconds = 300;

    bool hasUserFilter() const { return !filters.empty(); }
    std::vector<KorvoFilterType> usableFilters() const { return KorvoFilterTypes::usable(filters); }
    // The first usable type of the same kind as kind (types are told apart by their titles), or
    // the first usable type when none is.
    KorvoFilterType resolver(const KorvoFilterType& kind) const;
    // Every column's defaultFilter, by resolveDefaultColumnFilter or as the first usable type.
    void applyColumnFilter(std::span<KorvoColumn* const> columns) const;
    bool operator==(const KorvoGridColumnFilterConfig&) const = default;
};

// What Enter and Tab do in the grid (see KorvoGridActionDefaultEnterKey and
// KorvoGridActionDefaultTab); the system knows one behaviour of each.
enum class KorvoGridEnterKeyAction { editingAndMoveDown };
enum class KorvoGridTabKeyAction { normal };

// The key map every grid uses unless its configuration names another (korvo_grid_shortcut.h).
std::shared_ptr<const KorvoGridShortcut> defaultGridShortcut();

// The appearance and fixed behaviour of one grid: an immutable value handed to KorvoGrid and kept
// by its state manager. Two configurations are equal when their style, scrollbar, column-filter
// and column-size settings are: the keys and texts are fixed for the system.
struct KorvoGridConfiguration {
    KorvoGridEnterKeyAction enterKeyAction = KorvoGridEnterKeyAction::editingAndMoveDown;
    KorvoGridTabKeyAction tabKeyAction = KorvoGridTabKeyAction::normal;
    std::shared_ptr<const KorvoGridShortcut> shortcut = defaultGridShortcut();
    KorvoGridStyleConfig style;
    KorvoGridScrollbarConfig scrollbar;
    KorvoGridColumnSizeConfig columnSize;
    KorvoGridColumnFilterConfig columnFilter;
    KorvoGridLocaleText localeText;

    static KorvoGridConfiguration light() { return withStyle(KorvoGridStyleConfig::light()); }
    static KorvoGridConfiguration dark() { return withStyle(KorvoGridStyleConfig::dark()); }
    static KorvoGridConfiguration withStyle(KorvoGridStyleConfig style) {
        KorvoGridConfiguration configuration;
        configuration.style = style;
        return configuration;
    }
    bool operator==(const KorvoGridConfiguration& other) const {
        return style == other.style && scrollbar == other.scrollbar &&
               columnFilter == other.columnFilter && columnSize == other.columnSize;
    }
};

// Alpha-blends over onto under (both ARGB, under taken as opaque or not).
KorvoArgb blendArgb(KorvoArgb over, KorvoArgb under);

} // namespace velmar
