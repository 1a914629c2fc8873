#pragma once

#include "grid/korvo_column.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace velmar {

// A common title above adjacent columns: the fields of its columns. Groups are one level deep.
struct KorvoColumnGroup {
    QString title;
    QStringList fields;
    KorvoColumnTextAlign titleTextAlign = KorvoColumnTextAlign::center;
    // The group stands for one column whose title fills the group's height.
    bool expandedColumn = false;
    QString key;

    bool hasFields() const { return true; }
    bool hasChildren() const { return false; }
};

// One run of neighbouring shown columns under one group.
struct KorvoColumnGroupPair {
    KorvoColumnGroup group;
    std::vector<KorvoColumn*> columns;
    QString key;

    double width() const;
    double startPosition() const;
};

// Cuts shown columns into runs of neighbours of the same group, for drawing the group titles.
class KorvoColumnGroupHelper {
public:
    // Empty when there are no groups or no columns. A column that no group lists gets a group of
    // its own, titled with its field.
    static std::vector<KorvoColumnGroupPair>
    separateLinkedGroup(const std::vector<const KorvoColumnGroup*>& groups,
                        const std::vector<KorvoColumn*>& columns);
    // The number of group title levels: groups are one level deep.
    static int maxDepth() { return 1; }
};

} // namespace velmar
