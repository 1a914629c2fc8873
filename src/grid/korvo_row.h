#pragma once

#include "grid/korvo_cell.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmar {

enum class KorvoRowState { none, added, updated };

// One grid row: its cells by column field, in the order they were given, and its own optional
// height (`heigth`, so spelt). The row owns its cells; the state manager owns the row once the
// row is handed to it.
class KorvoRow {
public:
    struct Entry {
        QString field;
        std::unique_ptr<KorvoCell> cell;
    };

    // Values by field, in order; each becomes a cell.
    explicit KorvoRow(const std::vector<std::pair<QString, QVariant>>& values, bool checked = false,
                      std::optional<double> heigth = std::nullopt);
    explicit KorvoRow(std::vector<Entry> cells = {}, bool checked = false,
                      std::optional<double> heigth = std::nullopt);

    KorvoRow(const KorvoRow&) = delete;
    KorvoRow& operator=(const KorvoRow&) = delete;

    qint64 key() const { return _key; }
    const std::optional<double>& heigth() const { return _heigth; }

    const std::vector<Entry>& cells() const { return _cells; }
    // The cell under field, or null when the row has none.
    KorvoCell* cell(const QString& field) const;
    // Stores cell under field, replacing a cell of that field, else appending.
    void setCell(const QString& field, std::unique_ptr<KorvoCell> cell);
    void removeCell(const QString& field);

    qint64 sortIdx() const { return _sortIdx; }
    void setSortIdx(qint64 sortIdx) { _sortIdx = sortIdx; }
    bool checked() const { return _checked; }
    void setChecked(bool checked) { _checked = checked; }
    KorvoRowState state() const { return _state; }
    void setState(KorvoRowState state) { _state = state; }

    // No cells, or the first cell knows its column and row: the state manager has prepared it.
    bool initialized() const;
    // Rows are never grouped here: no parent, depth 0.
    int depth() const { return 0; }
    bool isMain() const { return true; }

    // Field to value, in cell order, pending formatting applied.
    std::vector<std::pair<QString, QVariant>> toJson() const;

private:
    qint64 _key;
    std::optional<double> _heigth;
    std::vector<Entry> _cells;
    qint64 _sortIdx = 0;
    bool _checked = false;
    KorvoRowState _state = KorvoRowState::none;
};

QString toString(KorvoRowState state);

} // namespace velmar
