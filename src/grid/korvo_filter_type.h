#pragma once

#include <QMetaType>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace velmar {

class KorvoColumn;

// One way of comparing a cell's text with a search text: the grid's eight built-in types and any
// type an application adds (the trace adds two). A type is stateless; it is found again by its
// title when a saved filter is loaded, so titles are unique within one grid.
//
// A plain value: copy it freely. Two types are equal when their titles are.
class KorvoFilterType {
public:
    // base: the cell's text without change marks; search: the search text.
    using Compare =
        std::function<bool(const QString& base, const QString& search, const KorvoColumn& column)>;

    KorvoFilterType() = default;
    KorvoFilterType(QString title, Compare compare);

    const QString& title() const { return _title; }
    bool compare(const QString& base, const QString& search, const KorvoColumn& column) const;
    bool isValid() const { return static_cast<bool>(_compare); }

    bool operator==(const KorvoFilterType& other) const { return _title == other._title; }

private:
    QString _title;
    Compare _compare;
};

// The grid's built-in filter types. The four text types match the search text literally (every
// character stands for itself), ignoring case; the four order types use the column type's
// compare (code units for text, numbers for a number column).
namespace KorvoFilterTypes {

KorvoFilterType contains();
KorvoFilterType equals();
KorvoFilterType startsWith();
KorvoFilterType endsWith();
KorvoFilterType greaterThan();
KorvoFilterType greaterThanOrEqualTo();
KorvoFilterType lessThan();
KorvoFilterType lessThanOrEqualTo();

// The eight, in the order the filter popup offers them.
std::vector<KorvoFilterType> builtIn();

// The types a configuration lists, or the eight built-in ones when it lists none.
std::vector<KorvoFilterType> usable(const std::vector<KorvoFilterType>& configured);

// The first of types whose title is title; an invalid type when there is none.
KorvoFilterType byTitle(const std::vector<KorvoFilterType>& types, const QString& title);

} // namespace KorvoFilterTypes

} // namespace velmar

Q_DECLARE_METATYPE(velmar::KorvoFilterType)
