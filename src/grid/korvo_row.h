#pragma once

#include "grid/korvo_cell.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmar {

enum class KorvoRowState { none, added, updated };

// One grid row: its cells by column field, in the order they were given, and its own optional
// height (`heigth`, so spelt). The row owns its cells; the state manager owns the row once the
// row is handed to it.
//
// The fields are an implicitly shared list: rows made alike from one list (as a grid's rows are)
// hold it once between them, and a row whose cells change gets a list of its own.
class KorvoRow {
public:
    // A cell and the field it stands under, as cells() lists them.
    struct Entry {
        const QString& field;
        KorvoCell* cell;
    };

    // The cells in order, each with its field.
    class Cells {
    public:
        class iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = Entry;
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = Entry;

            iterator() = default;
            iterator(const KorvoRow* row, qsizetype at) : _row(row), _at(at) {}
            Entry operator*() const {
                return {_row->_fields[_at], _row->_cells[size_t(_at)].get()};
            }
            iterator& operator++() {
                ++_at;
                return *this;
            }
            iterator operator++(int) { return {_row, _at++}; }
            bool operator==(const iterator& other) const = default;

        private:
            const KorvoRow* _row = nullptr;
            qsizetype _at = 0;
        };

        explicit Cells(const KorvoRow& row) : _row(row) {}
        iterator begin() const { return {&_row, 0}; }
        iterator end() const { return {&_row, size()}; }
        qsizetype size() const { return _row._fields.size(); }

    private:
        const KorvoRow& _row;
    };

    // No cells.
    explicit KorvoRow(bool checked = false, std::optional<double> heigth = std::nullopt);
    // Values by field, in order; each becomes a cell.
    explicit KorvoRow(const std::vector<std::pair<QString, QVariant>>& values, bool checked = false,
                      std::optional<double> heigth = std::nullopt);
    // The value at each position of `fields` becomes that field's cell; `values` holds as many.
    KorvoRow(QStringList fields, const QVariantList& values, bool checked = false,
             std::optional<double> heigth = std::nullopt);

    KorvoRow(const KorvoRow&) = delete;
    KorvoRow& operator=(const KorvoRow&) = delete;

    qint64 key() const { return _key; }
    const std::optional<double>& heigth() const { return _heigth; }

    Cells cells() const { return Cells(*this); }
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
    // The position of field among the cells, or -1.
    qsizetype indexOf(const QString& field) const;

    qint64 _key;
    std::optional<double> _heigth;
    // _cells[i] stands under _fields[i].
    QStringList _fields;
    std::vector<std::unique_ptr<KorvoCell>> _cells;
    qint64 _sortIdx = 0;
    bool _checked = false;
    KorvoRowState _state = KorvoRowState::none;
};

QString toString(KorvoRowState state);

} // namespace velmar
