/*
 * Exercises filtering from a single text comparison up to the grid and the saved form. Filter rows
 * name a column, a type and a search text; the grid turns them into one row test, and the tests
 * read the outcome from the names still shown. The later tests turn the same filter rows into
 * ordered JSON and popup grid rows and back, where the order of entries and empty search texts
 * matter as well.
 */
#include "grid_fixture.h"

#include "grid/korvo_filter_helper.h"

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::testing;

namespace {

// Builds rows that differ only in name and data; the number cell is 0 throughout, so it cannot
// match the search texts used with these rows.
KorvoGridStateManager::Rows rowsWithData(const std::vector<std::pair<QString, QString>>& rows) {
    KorvoGridStateManager::Rows result;
    for (const auto& [name, data] : rows)
        result.push_back(gridRow(name, 0, data));
    return result;
}

// One comparison: base is the cell's text, search the text looked for, and numberColumn picks the
// column whose type decides how the two are ordered.
struct TypeCase {
    KorvoFilterType type;
    bool numberColumn;
    QString base;
    QString search;
    bool expected;
};

TEST(FilterTypes, CompareTheCellTextLiterallyOrByTheColumnType) {
    using namespace KorvoFilterTypes;
    const KorvoColumn text("T", "t", KorvoColumnType::text());
    const KorvoColumn number("N", "n", KorvoColumnType::number());
    // The number cases are chosen so that text order would give the opposite answer. As text, 10
    // sorts before 9 and 1,235 before 999; by value both are greater, which also shows that the
    // grouping comma is accepted when the cell text is read as a number.
    const std::vector<TypeCase> cases = {
        {contains(), false, "xa.by", "a.b", true},
        {contains(), false, "axb", "a.b", false}, // the dot is no wildcard
        {contains(), false, "ABC", "b", true},
        {contains(), false, "a(b", "(", true},
        {equals(), false, "ABC", "abc", true},
        {equals(), false, "abcd", "abc", false},
        {equals(), false, "x\nabc", "abc", false}, // one-line mode: no match after a line break
        {startsWith(), false, "Abc", "ab", true},
        {startsWith(), false, "xab", "ab", false},
        {endsWith(), false, "xAB", "ab", true},
        {endsWith(), false, "abx", "ab", false},
        {greaterThan(), false, "90", "9", true},
        {greaterThan(), false, "10", "9", false}, // text: by code units
        {greaterThan(), true, "10", "9", true},   // number: by value
        {greaterThan(), true, "1,235", "999", true},
        {greaterThanOrEqualTo(), false, "9", "9", true},
        {lessThan(), false, "10", "9", true},
        {lessThan(), true, "10", "9", false},
        {lessThanOrEqualTo(), true, "9", "9", true},
        {lessThanOrEqualTo(), true, "10", "9", false},
    };
    for (const TypeCase& c : cases) {
        EXPECT_EQ(c.type.compare(c.base, c.search, c.numberColumn ? number : text), c.expected)
            << c.type.title().toStdString() << " " << c.base.toStdString() << " / "
            << c.search.toStdString();
    }
}

TEST(FilterTypes, BuiltInTypesInOrderAndFoundByTitle) {
    QStringList titles;
    for (const KorvoFilterType& type : KorvoFilterTypes::builtIn())
        titles.append(type.title());
    EXPECT_EQ(titles,
              QStringList({"Contains", "Equals", "Starts with", "Ends with", "Greater than",
                           "Greater than or equal to", "Less than", "Less than or equal to"}));
    // Titles are matched with regard to case: "Ends with" finds its type, while "ends with" yields
    // an invalid type that callers can recognise with isValid().
    EXPECT_EQ(KorvoFilterTypes::byTitle(KorvoFilterTypes::builtIn(), "Ends with"),
              KorvoFilterTypes::endsWith());
    EXPECT_FALSE(KorvoFilterTypes::byTitle(KorvoFilterTypes::builtIn(), "ends with").isValid());
    // An empty list of types means the built-in eight, whereas a list with entries is taken as it
    // is.
    EXPECT_EQ(KorvoFilterTypes::usable({}).size(), 8u);
    EXPECT_EQ(KorvoFilterTypes::usable({KorvoFilterTypes::equals()}).size(), 1u);
}

TEST(RowFilter, ChangeMarksAreIgnoredAndNumbersMatchShownOrPlain) {
    KorvoGridStateManager grid(gridColumns(),
                               rowsWithData({{"a", "12**34"}, {"b", "1234"}, {"c", "12"}}));
    // The cell 12**34 equals 1234 once its change marks are left out, so it is shown beside the
    // plain 1234. The cell 12 shows that equality still needs the whole text.
    grid.setFilterWithFilterRows(
        {FilterHelper::createFilterRow("data", KorvoFilterTypes::equals(), "1234")});
    EXPECT_EQ(shownNames(grid), "a,b");

    KorvoGridStateManager numbers(gridColumns(), {});
    numbers.appendRows([] {
        KorvoGridStateManager::Rows rows;
        rows.push_back(gridRow("big", 1235));
        rows.push_back(gridRow("small", 12));
        return rows;
    }());
    // A number cell matches if either of its two texts does. The search 1,2 occurs only in the
    // formatted 1,235, and 123 below occurs only in the plain 1235, so each search proves one of
    // the forms.
    numbers.setFilterWithFilterRows(
        {FilterHelper::createFilterRow("dlc", KorvoFilterTypes::contains(), "1,2")});
    EXPECT_EQ(shownNames(numbers), "big"); // through its shown form 1,235
    numbers.setFilterWithFilterRows(
        {FilterHelper::createFilterRow("dlc", KorvoFilterTypes::contains(), "123")});
    EXPECT_EQ(shownNames(numbers), "big"); // through its plain form
}

TEST(RowFilter, RowsMustMatchEveryFilterRowAndAllColumnsMatchAny) {
    KorvoGridStateManager grid(gridColumns(),
                               rowsWithData({{"abc", "x"}, {"abd", "y"}, {"zzz", "ab"}}));
    // Filter rows are joined by "and": abd passes the name condition but has y in data, so only
    // abc is left.
    grid.setFilterWithFilterRows(
        {FilterHelper::createFilterRow("name", KorvoFilterTypes::contains(), "ab"),
         FilterHelper::createFilterRow("data", KorvoFilterTypes::contains(), "x")});
    EXPECT_EQ(shownNames(grid), "abc");

    // The all-columns filter row is joined by "or" over the columns: zzz is found through ab in
    // its data cell although its name does not match.
    grid.setFilterWithFilterRows({FilterHelper::createFilterRow(
        QString::fromLatin1(KorvoFilterRow::ALL_COLUMNS), KorvoFilterTypes::contains(), "ab")});
    EXPECT_EQ(shownNames(grid), "abc,abd,zzz");

    // A filter row on a column that is not filterable has no effect next to others...
    grid.setFilterWithFilterRows(
        {FilterHelper::createFilterRow("name", KorvoFilterTypes::contains(), "ab"),
         FilterHelper::createFilterRow("nosuch", KorvoFilterTypes::contains(), "q")});
    EXPECT_EQ(shownNames(grid), "abc,abd");
    // ...and hides every row when alone.
    column(grid, "data")->enableFilterMenuItem = false;
    grid.setFilterWithFilterRows(
        {FilterHelper::createFilterRow("data", KorvoFilterTypes::contains(), "x")});
    EXPECT_EQ(shownNames(grid), "");
    // The filter counts as set even though its one row has no usable column, which is why the grid
    // is empty here rather than unfiltered.
    EXPECT_TRUE(grid.hasFilter());
}

TEST(RowFilter, EmptySearchTextsAreDroppedAndNoRowsClearTheFilter) {
    KorvoGridStateManager grid(gridColumns(), gridRows({"a", "b"}));
    // Without filter rows the conversion gives an empty function, which tests as false and stands
    // for no filter.
    EXPECT_FALSE(FilterHelper::convertRowsToFilter({}, {}));
    // A filter row with an empty text is removed before the filter is built, so this call leaves
    // the grid unfiltered instead of keeping a condition that every name would meet.
    grid.setFilterWithFilterRows(
        {FilterHelper::createFilterRow("name", KorvoFilterTypes::contains(), "")});
    EXPECT_TRUE(grid.filterRows().empty());
    EXPECT_FALSE(grid.hasFilter());
    EXPECT_EQ(shownNames(grid), "a,b");
}

TEST(RowFilter, RowsAddedAfterTheFilterStayVisibleUntilItIsSetAgain) {
    KorvoGridStateManager grid(gridColumns(), gridRows({"a", "b"}));
    grid.setFilterWithFilterRows(
        {FilterHelper::createFilterRow("name", KorvoFilterTypes::contains(), "a")});
    KorvoGridStateManager::Rows more;
    more.push_back(gridRow("c"));
    grid.appendRows(std::move(more));
    EXPECT_EQ(shownNames(grid), "a,c");
    // Setting the same filter rows again runs the test over the appended rows too, and c
    // disappears.
    grid.setFilterWithFilterRows(grid.filterRows());
    EXPECT_EQ(shownNames(grid), "a");
}

TEST(RowFilter, ColumnFilterEditsAddUpdateAndRemoveTheColumnsRow) {
    KorvoGridStateManager grid(gridColumns(), gridRows({"abc", "abd", "x"}));
    KorvoColumn* name = column(grid, "name");
    // The column has no filter row yet, so this edit creates one with the given type and text.
    grid.changeColumnFilter(name, KorvoFilterTypes::startsWith(), "ab");
    ASSERT_EQ(grid.filterRows().size(), 1u);
    EXPECT_EQ(grid.filterRows()[0].type, KorvoFilterTypes::startsWith());
    EXPECT_EQ(shownNames(grid), "abc,abd");
    EXPECT_TRUE(grid.isFilteredColumn(name));
    EXPECT_FALSE(grid.isFilteredColumn(column(grid, "data")));

    // A row for this column exists, so only its text changes and the passed type is ignored. The
    // name abd would be shown under either type, so the check of the stored type is what tells
    // them apart.
    grid.changeColumnFilter(name, KorvoFilterTypes::contains(), "abd");
    ASSERT_EQ(grid.filterRows().size(), 1u);
    EXPECT_EQ(grid.filterRows()[0].type, KorvoFilterTypes::startsWith()); // the row's own type
    EXPECT_EQ(shownNames(grid), "abd");

    // An empty text removes the column's filter row; as it was the last one, the filter itself
    // goes and x is shown again.
    grid.changeColumnFilter(name, KorvoFilterTypes::contains(), "");
    EXPECT_TRUE(grid.filterRows().empty());
    EXPECT_FALSE(grid.hasFilter());
    EXPECT_EQ(shownNames(grid), "abc,abd,x");
}

TEST(RowFilter, FilteringAPagedGridBringsThePageBackIntoRange) {
    QStringList names;
    for (int i = 1; i <= 31; ++i)
        names.append(i <= 10 ? QString("keep%1").arg(i) : QString("drop%1").arg(i));
    // At 15 rows a page, 31 rows make three pages and the third holds one row. The filter leaves
    // ten rows, which fit on one page, so page 3 would no longer exist and the grid must move to
    // page 1.
    KorvoGridStateManager grid(gridColumns(), gridRows(names));
    grid.setPageSize(15);
    grid.setPage(3);
    EXPECT_EQ(grid.totalPage(), 3);
    EXPECT_EQ(shownNames(grid), "drop31");
    grid.setFilterWithFilterRows(
        {FilterHelper::createFilterRow("name", KorvoFilterTypes::contains(), "keep")});
    EXPECT_EQ(grid.page(), 1);
    EXPECT_EQ(grid.rowList().length(), 10);
}

TEST(RowFilter, RemovingAColumnDropsItsFilterRows) {
    KorvoGridStateManager grid(gridColumns(), rowsWithData({{"a", "x"}, {"b", "y"}}));
    // The second filter row has an empty text and is dropped at once, so the row on data is the
    // only one left when its column is removed. With no filter rows remaining, b is shown again.
    grid.setFilterWithFilterRows(
        {FilterHelper::createFilterRow("data", KorvoFilterTypes::contains(), "x"),
         FilterHelper::createFilterRow("name", KorvoFilterTypes::contains(), "")});
    EXPECT_EQ(shownNames(grid), "a");
    grid.removeColumns({column(grid, "data")});
    EXPECT_TRUE(grid.filterRows().empty());
    EXPECT_EQ(shownNames(grid), "a,b");
}

TEST(SavedFilterForm, KeepsColumnOrderRowOrderAndEmptyTextsAndReadsBack) {
    const std::vector<KorvoFilterRow> rows = {
        FilterHelper::createFilterRow("messageId", KorvoFilterTypes::contains(), "1A0"),
        FilterHelper::createFilterRow(QString::fromLatin1(KorvoFilterRow::ALL_COLUMNS),
                                      KorvoFilterTypes::equals(), "abc"),
        FilterHelper::createFilterRow("messageId", KorvoFilterTypes::lessThan(), ""),
    };
    // An ordered JSON object keeps the columns in the order of their first filter row; a plain one
    // would sort the keys and put all before messageId. Unlike a filter being set, the saved form
    // keeps the empty text.
    const nlohmann::ordered_json map = FilterHelper::convertRowsToMap(rows);
    EXPECT_EQ(map.dump(),
              R"({"messageId":[{"Contains":"1A0"},{"Less than":""}],"all":[{"Equals":"abc"}]})");

    const std::vector<KorvoFilterRow> back =
        FilterHelper::convertMapToRows(map, KorvoFilterTypes::builtIn());
    // Both messageId rows share one list in the saved form, so reading back puts the third row
    // ahead of the second. A round trip keeps the order within a column, not across columns.
    const std::vector<KorvoFilterRow> expected = {rows[0], rows[2], rows[1]}; // grouped by column
    EXPECT_EQ(back, expected);
    EXPECT_TRUE(FilterHelper::convertRowsToMap({}).empty());
}

TEST(SavedFilterForm, AnythingMalformedIsRefusedAsAWhole) {
    const auto types = KorvoFilterTypes::builtIn();
    // Each text breaks one rule: the top level is an object, a column holds a list, an entry is an
    // object with exactly one known type title, and its search text is a string. In the Nope case
    // a valid entry comes first, so skipping bad entries would not pass.
    for (const char* text : {R"([])", R"({"a":{"Contains":"x"}})", R"({"a":[{"Contains":1}]})",
                             R"({"a":[{"Contains":"x"},{"Nope":"y"}]})", R"({"a":[{}]})",
                             R"({"a":[{"Contains":"x","Equals":"y"}]})", R"({"a":["x"]})"}) {
        EXPECT_THROW(FilterHelper::convertMapToRows(nlohmann::ordered_json::parse(text), types),
                     KorvoFilterFileError)
            << text;
    }
}

TEST(SavedFilterForm, PopupGridRowsCarryTheThreeCells) {
    const KorvoFilterRow row =
        FilterHelper::createFilterRow("name", KorvoFilterTypes::endsWith(), "z");
    // The popup edits filter rows as ordinary grid rows, so converting one there and back must
    // give an equal filter row, with the type found among the types passed in.
    const auto gridRow = FilterHelper::toGridRow(row);
    EXPECT_EQ(gridRow->cells().size(), 3u);
    EXPECT_EQ(FilterHelper::fromGridRow(*gridRow, KorvoFilterTypes::builtIn()), row);
}

} // namespace
