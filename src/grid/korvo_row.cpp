/*
 * Stores a row as two parallel arrays, field names and owned cells, where equal indexes belong
 * together. Lookup is a linear search that returns the first match, and setCell() and removeCell()
 * change both arrays in step. The public constructors that take values delegate to the first one,
 * which draws the row's key.
 */
#include "grid/korvo_row.h"

#include "grid/korvo_key.h"

namespace velmar {

KorvoRow::KorvoRow(bool checked, std::optional<double> heigth)
    : _key(newKorvoKey()), _heigth(heigth), _checked(checked) {}

KorvoRow::KorvoRow(const std::vector<std::pair<QString, QVariant>>& values, bool checked,
                   std::optional<double> heigth)
    : KorvoRow(checked, heigth) {
    _fields.reserve(qsizetype(values.size()));
    _cells.reserve(values.size());
    for (const auto& [field, value] : values) {
        _fields.append(field);
        _cells.push_back(std::make_unique<KorvoCell>(value));
    }
}

KorvoRow::KorvoRow(QStringList fields, const QVariantList& values, bool checked,
                   std::optional<double> heigth)
    : KorvoRow(checked, heigth) {
    // Q_ASSERT checks only in debug builds, so callers must pass lists of equal length; the shared
    // index relies on it.
    Q_ASSERT(fields.size() == values.size());
    _fields = std::move(fields);
    _cells.reserve(size_t(values.size()));
    for (const QVariant& value : values)
        _cells.push_back(std::make_unique<KorvoCell>(value));
}

qsizetype KorvoRow::indexOf(const QString& field) const {
    // Equality first compares lengths: most fields differ in length from the one looked for.
    for (qsizetype at = 0; at < _fields.size(); ++at) {
        if (_fields[at] == field)
            return at;
    }
    return -1;
}

KorvoCell* KorvoRow::cell(const QString& field) const {
    const qsizetype at = indexOf(field);
    return at >= 0 ? _cells[size_t(at)].get() : nullptr;
}

void KorvoRow::setCell(const QString& field, std::unique_ptr<KorvoCell> cell) {
    const qsizetype at = indexOf(field);
    // Replacing keeps the field's position but destroys the old cell, so pointers obtained from
    // cell() for it become invalid. The new cell must not be null, since initialized()
    // dereferences the first one.
    if (at >= 0) {
        _cells[size_t(at)] = std::move(cell);
        return;
    }
    _fields.append(field);
    _cells.push_back(std::move(cell));
}

void KorvoRow::removeCell(const QString& field) {
    // The constructors accept repeated fields, so the search runs until none is left: removing a
    // from a, b, a leaves b.
    for (qsizetype at; (at = indexOf(field)) >= 0;) {
        _fields.removeAt(at);
        _cells.erase(_cells.begin() + at);
    }
}

bool KorvoRow::initialized() const {
    if (_cells.empty())
        return true;
    // The first cell stands for the whole row, so cells have to be given their column and row
    // together; an empty row counts as initialized.
    const KorvoCell& first = *_cells.front();
    return first.column() && first.row();
}

std::vector<std::pair<QString, QVariant>> KorvoRow::toJson() const {
    std::vector<std::pair<QString, QVariant>> json;
    json.reserve(_cells.size());
    for (const Entry entry : cells())
        json.emplace_back(entry.field, entry.cell->value());
    return json;
}

QString toString(KorvoRowState state) {
    // The enum value is the array index, so the names must follow the enumerators' order and cover
    // each one.
    static const char* const names[] = {"none", "added", "updated"};
    return QStringLiteral("KorvoRowState.") + QLatin1String(names[int(state)]);
}

} // namespace velmar
