#pragma once

#include "grid/korvo_column_type.h"
#include "grid/korvo_filter_type.h"
#include "grid/korvo_grid_configuration.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace velmar {

struct KorvoColumnGroup;
class KorvoCell;
class KorvoGridStateManager;

// What a column's renderer gets: the cell to draw and its grid.
struct KorvoColumnRendererContext {
    const KorvoCell* cell = nullptr;
    const KorvoGridStateManager* stateManager = nullptr;
};

// One run of a rendered cell's text: drawn in bold (weight 700) and in its own colour when set,
// else in the grid's cell style.
struct KorvoTextRun {
    QString text;
    bool bold = false;
    std::optional<KorvoArgb> color;
    bool operator==(const KorvoTextRun&) const = default;
};

enum class KorvoColumnTextAlign { start, left, center, right, end };
enum class KorvoColumnFrozen { none, start, end };
enum class KorvoColumnSort { none, ascending, descending };

QString toString(KorvoColumnTextAlign value);
QString toString(KorvoColumnFrozen value);
QString toString(KorvoColumnSort value);

// One grid column: its title, the field under which every row keeps this column's cell, its type
// and its switches. A record: the application sets the options before handing the column to the
// state manager, which owns it from then on and changes `frozen`, `sort`, `hide`, `width` and
// `startPosition` through its column operations.
class KorvoColumn {
public:
    using Formatter = std::function<QString(const QVariant&)>;
    // Draws a cell as runs of styled text, one after another on the cell's line.
    using Renderer = std::function<QList<KorvoTextRun>(const KorvoColumnRendererContext&)>;

    static constexpr double DEFAULT_WIDTH = 200;
    static constexpr double MIN_WIDTH = 80;

    KorvoColumn(QString title, QString field, KorvoColumnType type);

    KorvoColumn(const KorvoColumn&) = delete;
    KorvoColumn& operator=(const KorvoColumn&) = delete;

    qint64 key() const { return _key; }
    double minWidth() const { return MIN_WIDTH; }

    // The group titles (none here) followed by the title.
    QString titleWithGroup() const;
    // Numbers as "#,###", any other value as its text.
    QString formattedValueForType(const QVariant& value) const;
    // The formatter's text when there is one, else formattedValueForType.
    QString formattedValueForDisplay(const QVariant& value) const;
    // The text an editor starts from.
    QString formattedValueForDisplayInEditing(const QVariant& value) const;
    // The title shows its edge icon.
    bool isShowRightIcon() const;

    QString title;
    QString field;
    KorvoColumnType type;
    bool readOnly = false;
    double width = DEFAULT_WIDTH;
    KorvoColumnTextAlign textAlign = KorvoColumnTextAlign::start;
    KorvoColumnTextAlign titleTextAlign = KorvoColumnTextAlign::start;
    KorvoColumnFrozen frozen = KorvoColumnFrozen::none;
    KorvoColumnSort sort = KorvoColumnSort::none;
    Formatter formatter;
    // Without one, a cell shows formattedValueForDisplay of its value.
    Renderer renderer;
    bool applyFormatterInEditing = false;
    bool enableColumnDrag = true;
    bool enableRowChecked = false;
    bool enableSorting = true;
    bool enableContextMenu = true;
    bool enableDropToResize = true;
    bool enableFilterMenuItem = true;
    // The type the column filter row filters with; Contains when unset.
    std::optional<KorvoFilterType> defaultFilter;
    bool enableHideColumnMenuItem = true;
    bool enableSetColumnsMenuItem = true;
    bool enableEditingMode = true;
    bool hide = false;
    // Set by the state manager from its group list; non-owning.
    const KorvoColumnGroup* group = nullptr;
    // Left edge within the column's section, set by the layout.
    double startPosition = 0;

private:
    qint64 _key;
};

} // namespace velmar
