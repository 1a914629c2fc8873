#pragma once

#include <QVariant>

namespace velmar {

class KorvoColumn;
class KorvoRow;

// One value of the grid. The state manager attaches the cell to its column and row when it takes
// the row; from then on a number cell formats its value the first time anyone reads it (12.6
// reads back as 13) and caches the number it sorts by. Every other cell sorts by its value
// itself, so it keeps no second copy: a grid holds tens of thousands of cells.
//
// A cell belongs to exactly one row (which owns it); column() and row() are non-owning and stay
// valid for as long as the cell lives inside its state manager.
class KorvoCell {
public:
    explicit KorvoCell(QVariant value = {});

    KorvoCell(const KorvoCell&) = delete;
    KorvoCell& operator=(const KorvoCell&) = delete;

    qint64 key() const { return _key; }

    // Applies a pending first formatting, then returns the value.
    const QVariant& value() const;
    // Stores a different value and drops the cached sorting value; an equal value changes nothing.
    void setValue(const QVariant& value);
    // The value the cell sorts by: in a number column the number, computed on first use from the
    // value as it was when the cell was attached or last written (so 12.6 sorts as 12.6); in any
    // other column, or without one, the value.
    QVariant valueForSorting() const;

    bool needsFormatOnInit() const { return _needsFormatOnInit; }
    KorvoColumn* column() const { return _column; }
    KorvoRow* row() const { return _row; }

    // Attaches the cell (the state manager's preparation of a row): column, sorting value from the
    // raw value, the type's pending formatting, row.
    void attach(KorvoColumn* column, KorvoRow* row);

private:
    void applyFormatOnInit() const;

    bool sortsByNumber() const;

    qint64 _key;
    mutable QVariant _value;
    KorvoColumn* _column = nullptr;
    KorvoRow* _row = nullptr;
    mutable double _numberForSorting = 0;
    mutable bool _hasNumberForSorting = false;
    mutable bool _needsFormatOnInit = false;
};

} // namespace velmar
