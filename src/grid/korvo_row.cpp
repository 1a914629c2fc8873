#include "grid/korvo_row.h"

#include "grid/korvo_key.h"

namespace velmar {

KorvoRow::KorvoRow(const std::vector<std::pair<QString, QVariant>>& values, bool checked,
                   std::optional<double> heigth)
    : _key(newKorvoKey()), _heigth(heigth), _checked(checked) {
    _cells.reserve(values.size());
    for (const auto& [field, value] : values)
        _cells.push_back({field, std::make_unique<KorvoCell>(value)});
}

KorvoRow::KorvoRow(std::vector<Entry> cells, bool checked, std::optional<double> heigth)
    : _key(newKorvoKey()), _heigth(heigth), _cells(std::move(cells)), _checked(checked) {}

KorvoCell* KorvoRow::cell(const QString& field) const {
    for (const Entry& entry : _cells) {
        if (entry.field == field)
            return entry.cell.get();
    }
    return nullptr;
}

void KorvoRow::setCell(const QString& field, std::unique_ptr<KorvoCell> cell) {
    for (Entry& entry : _cells) {
        if (entry.field == field) {
            entry.cell = std::move(cell);
            return;
        }
    }
    _cells.push_back({field, std::move(cell)});
}

void KorvoRow::removeCell(const QString& field) {
    std::erase_if(_cells, [&](const Entry& entry) { return entry.field == field; });
}

bool KorvoRow::initialized() const {
    if (_cells.empty())
        return true;
    const KorvoCell& first = *_cells.front().cell;
    return first.column() && first.row();
}

std::vector<std::pair<QString, QVariant>> KorvoRow::toJson() const {
    std::vector<std::pair<QString, QVariant>> json;
    json.reserve(_cells.size());
    for (const Entry& entry : _cells)
        json.emplace_back(entry.field, entry.cell->value());
    return json;
}

QString toString(KorvoRowState state) {
    static const char* const names[] = {"none", "added", "updated"};
    return QStringLiteral("KorvoRowState.") + QLatin1String(names[int(state)]);
}

} // namespace velmar
