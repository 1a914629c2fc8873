/*
 * Holds a cell's value together with two results worked out lazily from it: the value after its
 * first formatting and the number it sorts by. Both are filled in by const readers through mutable
 * fields, so a plain read can change what is stored.
 */
#include "grid/korvo_cell.h"

#include "grid/korvo_column.h"
#include "grid/korvo_key.h"

namespace velmar {

KorvoCell::KorvoCell(QVariant value) : _key(newKorvoKey()), _value(std::move(value)) {}

const QVariant& KorvoCell::value() const {
    if (_needsFormatOnInit)
        applyFormatOnInit();
    return _value;
}

void KorvoCell::setValue(const QVariant& value) {
    // Reading through value() settles a pending formatting first: in a number column where 12.6
    // reads back as 13, writing 13 changes nothing and the cell still sorts as 12.6.
    if (value == this->value())
        return;
    _value = value;
    _hasNumberForSorting = false;
}

bool KorvoCell::sortsByNumber() const {
    return _column && _column->type.isNumber();
}

QVariant KorvoCell::valueForSorting() const {
    // Only a number column compares something other than the value (its number).
    if (!sortsByNumber())
        return _value;
    if (!_hasNumberForSorting) {
        if (_needsFormatOnInit)
            applyFormatOnInit();
        _numberForSorting = _column->type.makeCompareValue(_value).toDouble();
        _hasNumberForSorting = true;
    }
    return _numberForSorting;
}

void KorvoCell::attach(KorvoColumn* column, KorvoRow* row) {
    _column = column;
    _hasNumberForSorting = false;
    if (sortsByNumber())
        valueForSorting(); // from the raw value: the first formatting is not pending yet
    _needsFormatOnInit = column && column->type.applyFormatOnInit();
    _row = row;
}

void KorvoCell::applyFormatOnInit() const {
    // Cleared even without a column, so the formatting runs at most once per attach.
    _needsFormatOnInit = false;
    if (!_column)
        return;
    const KorvoColumnType& type = _column->type;
    _value = type.applyFormat(_value);
    if (type.isNumber())
        _value = KorvoColumnType::toNumber(_value.toString());
}

} // namespace velmar
