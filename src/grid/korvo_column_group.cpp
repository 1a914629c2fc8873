/*
 * Walks the shown columns once from left to right and compares each one's group key with that of
 * the open run. Width and left edge are read from the columns on each call, so they follow a later
 * resize.
 */
#include "grid/korvo_column_group.h"

namespace velmar {

double KorvoColumnGroupPair::width() const {
    double sum = 0;
    for (const KorvoColumn* column : columns)
        sum += column->width;
    return sum;
}

double KorvoColumnGroupPair::startPosition() const {
    return columns.empty() ? 0 : columns.front()->startPosition;
}

std::vector<KorvoColumnGroupPair>
KorvoColumnGroupHelper::separateLinkedGroup(const std::vector<const KorvoColumnGroup*>& groups,
                                            const std::vector<KorvoColumn*>& columns) {
    std::vector<KorvoColumnGroupPair> pairs;
    if (groups.empty() || columns.empty())
        return pairs;

    auto groupOf = [&](const KorvoColumn* column) {
        for (const KorvoColumnGroup* group : groups) {
            if (group->fields.contains(column->field))
                return *group;
        }
        // The field serves as key too, so two ungrouped neighbours with different fields end up in
        // separate runs.
        return KorvoColumnGroup{
            column->field, {column->field}, KorvoColumnTextAlign::center, true, column->field};
    };
    // Group "g" over fields a and b gives the key "g-a-b", which tells apart two runs of one split
    // group. The run is moved from here.
    auto close = [&](KorvoColumnGroupPair& run) {
        run.key = run.group.key;
        for (const KorvoColumn* column : run.columns)
            run.key += u'-' + column->field;
        pairs.push_back(std::move(run));
    };

    // Starting with the first column's group keeps the loop from closing an empty run.
    KorvoColumnGroupPair run{groupOf(columns.front()), {}, {}};
    for (KorvoColumn* column : columns) {
        KorvoColumnGroup group = groupOf(column);
        if (group.key != run.group.key) {
            close(run);
            run = KorvoColumnGroupPair{std::move(group), {}, {}};
        }
        run.columns.push_back(column);
    }
    close(run);
    return pairs;
}

} // namespace velmar
