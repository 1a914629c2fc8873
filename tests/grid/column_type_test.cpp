/*
 * Checks how column types read, format and compare values, and how cells, rows and columns build
 * on that, with no window involved. A cell takes its rules from the column it is attached to, and
 * a number cell converts its given value when it is first read, so tests attach before they read.
 * Tables of inputs cover formatting and number reading, and the last test compares the two ways of
 * ordering values, directly and by precomputed keys, pair by pair.
 */
#include "grid/korvo_cell.h"
#include "grid/korvo_column.h"
#include "grid/korvo_column_type.h"
#include "grid/korvo_row.h"

#include <gtest/gtest.h>

using namespace velmar;

namespace {

// An invalid QVariant, which is different from an empty string or zero.
const QVariant absent;

struct FormatCase {
    QVariant input;
    QString formatted;
};

class NumberFormat : public ::testing::TestWithParam<FormatCase> {};

// The number type shows no decimals and groups by thousands. Halves round away from zero, so
// 1234.5 gives "1,235" and -2.5 gives "-3", and the sign survives rounding, so -0.4 gives "-0".
// Text that is no number counts as 0.
TEST_P(NumberFormat, AppliesHashCommaPattern) {
    EXPECT_EQ(KorvoColumnType::number().applyFormat(GetParam().input).toString(),
              GetParam().formatted);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NumberFormat,
    ::testing::Values(FormatCase{1234.5, "1,235"}, FormatCase{-2.5, "-3"}, FormatCase{0, "0"},
                      FormatCase{QString("7"), "7"}, FormatCase{QString("abc"), "0"},
                      FormatCase{-0.4, "-0"}, FormatCase{1234567, "1,234,567"},
                      FormatCase{999, "999"}, FormatCase{-1000, "-1,000"},
                      FormatCase{QString("12.5.3"), "0"},
                      // The grid's own display form reads back as the same number.
                      FormatCase{QString("1,235"), "1,235"},
                      FormatCase{QString("-1,234,567"), "-1,234,567"}));

struct ToNumberCase {
    QString text;
    QVariant number;
};

class ToNumber : public ::testing::TestWithParam<ToNumberCase> {};

// The type is checked next to the value because as doubles qint64(0) and 0.0 are equal, and a
// change from whole number to double would otherwise go unnoticed.
TEST_P(ToNumber, ReadsTolerantly) {
    const QVariant number = KorvoColumnType::toNumber(GetParam().text);
    EXPECT_EQ(number.toDouble(), GetParam().number.toDouble()) << GetParam().text.toStdString();
    EXPECT_EQ(number.typeId(), GetParam().number.typeId()) << GetParam().text.toStdString();
}

// Separators, spaces and a trailing unit are skipped, so "1 234.5 V" reads as the double 1234.5.
// Whole numbers come back as qint64, "-0" among them, and empty text or a second decimal point
// gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ToNumber,
    ::testing::Values(ToNumberCase{"1,235", qint64(1235)}, ToNumberCase{"-1,235", qint64(-1235)},
                      ToNumberCase{"", qint64(0)}, ToNumberCase{"12.5.3", qint64(0)},
                      ToNumberCase{"1 234.5 V", 1234.5}, ToNumberCase{"-0", qint64(0)}));

TEST(ColumnType, DefaultValues) {
    EXPECT_EQ(KorvoColumnType::text().defaultValue(), QVariant(QString()));
    EXPECT_EQ(KorvoColumnType::text("00:00:00.000000").defaultValue().toString(),
              "00:00:00.000000");
    EXPECT_EQ(KorvoColumnType::number().defaultValue(), QVariant(qint64(0)));
    EXPECT_EQ(KorvoColumnType::select({"a"}).defaultValue(), QVariant(QString()));
    EXPECT_TRUE(KorvoColumnType::number().applyFormatOnInit());
    EXPECT_FALSE(KorvoColumnType::text().applyFormatOnInit());
    EXPECT_EQ(KorvoColumnType::number().decimalPoint(), 0);
}

// Numbers compare by value even when given as text, so "9" comes before "10" and "1,235" equals
// 1235. As texts the same pair is reversed, since '1' precedes '9'.
TEST(ColumnType, NumbersCompareNumericallyTextsByCodeUnits) {
    const auto number = KorvoColumnType::number();
    const auto text = KorvoColumnType::text();
    EXPECT_EQ(number.compare(qint64(9), qint64(10)), -1);
    EXPECT_EQ(number.compare(QString("9"), QString("10")), -1);
    EXPECT_EQ(number.compare(QString("1,235"), qint64(1235)), 0);
    EXPECT_EQ(text.compare(QString("10"), QString("9")), -1);
    EXPECT_EQ(text.compare(QString("ab"), QString("abc")), -1);
    EXPECT_EQ(text.compare(QString("B"), QString("a")), -1); // code units: upper case first
    EXPECT_EQ(text.compare(QString("x"), QString("x")), 0);
}

TEST(ColumnType, SelectComparesByItemPosition) {
    // The items are deliberately not in alphabetical order: b stands first and so sorts before a.
    // A value that is not in the list, such as "zz", comes before every item.
    const auto select = KorvoColumnType::select({"b", "a"});
    EXPECT_EQ(select.compare(QString("b"), QString("a")), -1);
    EXPECT_EQ(select.compare(QString("zz"), QString("b")), -1);
    EXPECT_EQ(select.compare(QString("a"), QString("zz")), 1);
}

// A missing value sorts before any present one and equals another missing one, whatever the type,
// so empty cells gather at the same end in every column.
TEST(ColumnType, NullRuleInEveryType) {
    for (const auto& type :
         {KorvoColumnType::text(), KorvoColumnType::number(), KorvoColumnType::select({"a"})}) {
        EXPECT_EQ(type.compare(absent, QString("a")), -1);
        EXPECT_EQ(type.compare(QString("a"), absent), 1);
        EXPECT_EQ(type.compare(absent, absent), 0);
    }
}

TEST(Cell, NumberCellFormatsOnFirstRead) {
    KorvoColumn column("DL :", "messagedlc", KorvoColumnType::number());
    struct Case {
        QVariant given;
        qint64 readBack;
    };
    for (const Case& c : {Case{12.6, 13}, Case{QString("abc"), 0}, Case{QString("1,235"), 1235},
                          Case{-0.4, 0}, Case{QString("7"), 7}}) {
        // A fresh row for each case, because formatting happens once: the first value() call
        // converts the given value, stores it and clears the flag. 12.6 is read back as 13, and
        // -0.4 as plain 0, whose display has no sign.
        KorvoRow row({{"messagedlc", c.given}});
        KorvoCell* cell = row.cell("messagedlc");
        cell->attach(&column, &row);
        EXPECT_TRUE(cell->needsFormatOnInit());
        EXPECT_EQ(cell->value(), QVariant(c.readBack)) << c.given.toString().toStdString();
        EXPECT_FALSE(cell->needsFormatOnInit());
        EXPECT_EQ(column.formattedValueForDisplay(cell->value()),
                  KorvoColumnType::formatNumber(c.readBack));
    }
}

// The key used for sorting is kept with the cell. Writing 1235 over the "1,235" that was read as
// 1235 leaves it as it is, while writing 8 must discard it, or the row would go on being sorted as
// 1235.
TEST(Cell, SortValueSurvivesEqualWriteAndDropsOnChange) {
    KorvoColumn column("DL :", "messagedlc", KorvoColumnType::number());
    KorvoRow row({{"messagedlc", QString("1,235")}});
    KorvoCell* cell = row.cell("messagedlc");
    cell->attach(&column, &row);
    EXPECT_EQ(cell->valueForSorting(), QVariant(qint64(1235)));
    cell->setValue(qint64(1235)); // equal to the formatted value: nothing changes
    EXPECT_EQ(cell->valueForSorting(), QVariant(qint64(1235)));
    cell->setValue(qint64(8));
    EXPECT_EQ(cell->valueForSorting(), QVariant(qint64(8)));
}

TEST(Row, InitializedAndJson) {
    // A row without cells has nothing left to format and counts as initialized from the start.
    EXPECT_TRUE(KorvoRow().initialized());
    KorvoColumn number("n", "n", KorvoColumnType::number());
    KorvoRow row({{"n", 12.6}, {"t", QString("x")}}, true, 30);
    EXPECT_FALSE(row.initialized());
    // Attaching the number cell is enough to make the row initialized, although "t" has no column
    // yet. The JSON then holds the formatted 13 and not the given 12.6, in the order the cells
    // were listed.
    row.cell("n")->attach(&number, &row);
    EXPECT_TRUE(row.initialized());
    const auto json = row.toJson();
    ASSERT_EQ(json.size(), 2u);
    EXPECT_EQ(json[0].first, "n");
    EXPECT_EQ(json[0].second, QVariant(qint64(13)));
    EXPECT_EQ(json[1].second.toString(), "x");
    EXPECT_TRUE(row.checked());
    EXPECT_EQ(row.heigth(), 30);
    EXPECT_EQ(toString(row.state()), "KorvoRowState.none");
}

// Rows made from one list of fields may share what describes their layout, so removing, adding or
// replacing a cell in one must not show in another.
TEST(Row, RowsMadeFromOneListOfFieldsKeepTheirCellsWhenAnotherChanges) {
    using Json = std::vector<std::pair<QString, QVariant>>;
    const QStringList fields{"a", "b", "c"};
    KorvoRow first(fields, {1, 2, 3});
    KorvoRow second(fields, {4, 5, 6});

    first.removeCell("b");
    first.setCell("d", std::make_unique<KorvoCell>(7));
    second.setCell("c", std::make_unique<KorvoCell>(9));

    EXPECT_EQ(first.toJson(), (Json{{"a", 1}, {"c", 3}, {"d", 7}}));
    EXPECT_EQ(first.cell("b"), nullptr);
    EXPECT_EQ(first.cell("d")->value(), 7);
    EXPECT_EQ(second.toJson(), (Json{{"a", 4}, {"b", 5}, {"c", 9}}));
    EXPECT_EQ(second.cell("d"), nullptr);
    EXPECT_EQ(second.cell("b")->value(), 5);
    // A third row made from the same list after all the changes still gets a, b and c, which shows
    // that the list itself was left alone.
    EXPECT_EQ(KorvoRow(fields, {4, 5, 6}).toJson(), (Json{{"a", 4}, {"b", 5}, {"c", 6}}));
}

TEST(Column, Defaults) {
    const KorvoColumn column("Title", "field", KorvoColumnType::text());
    EXPECT_EQ(column.width, 200);
    EXPECT_EQ(column.minWidth(), 80);
    EXPECT_EQ(column.textAlign, KorvoColumnTextAlign::start);
    EXPECT_EQ(column.frozen, KorvoColumnFrozen::none);
    EXPECT_EQ(column.sort, KorvoColumnSort::none);
    EXPECT_FALSE(column.readOnly);
    EXPECT_TRUE(column.enableFilterMenuItem);
    EXPECT_TRUE(column.enableSorting);
    EXPECT_TRUE(column.enableColumnDrag);
    EXPECT_TRUE(column.enableDropToResize);
    EXPECT_TRUE(column.enableContextMenu);
    EXPECT_FALSE(column.enableRowChecked);
    EXPECT_EQ(column.titleWithGroup(), "Title");
    EXPECT_EQ(toString(column.frozen), "KorvoColumnFrozen.none");
    EXPECT_EQ(toString(KorvoColumnSort::descending), "KorvoColumnSort.descending");
    EXPECT_EQ(toString(KorvoColumnTextAlign::center), "KorvoColumnTextAlign.center");
}

// The icon is needed for the menu, for resizing or to show a sort direction; with the first two
// off, sorting alone brings it back.
TEST(Column, RightIconFollowsMenuResizeAndSort) {
    KorvoColumn column("Title", "field", KorvoColumnType::text());
    column.enableContextMenu = false;
    column.enableDropToResize = false;
    EXPECT_FALSE(column.isShowRightIcon());
    column.sort = KorvoColumnSort::ascending;
    EXPECT_TRUE(column.isShowRightIcon());
}

TEST(Column, EditingTextAndFormatter) {
    KorvoColumn number("n", "n", KorvoColumnType::number());
    // An editor gets the exact value, 12.5, where the display would round it to 13; otherwise
    // opening and closing the editor could change the number.
    EXPECT_EQ(number.formattedValueForDisplayInEditing(12.5), "12.5");
    EXPECT_EQ(number.formattedValueForType(qint64(1235)), "1,235");
    KorvoColumn text("t", "t", KorvoColumnType::text());
    text.formatter = [](const QVariant& v) { return "<" + v.toString() + ">"; };
    EXPECT_EQ(text.formattedValueForDisplay(QString("a")), "<a>");
    EXPECT_EQ(text.formattedValueForDisplayInEditing(QString("a")), "a");
    // The formatter's text enters the editor here with both switches set. In a column that can be
    // edited, the decoration would become part of the value typed back.
    text.applyFormatterInEditing = true;
    text.readOnly = true;
    EXPECT_EQ(text.formattedValueForDisplayInEditing(QString("a")), "<a>");
}

} // namespace

namespace {

// Sorting compares keys taken once per row; they must order exactly as compare() does.
TEST(ColumnType, SortKeysOrderAsCompare) {
    // The mix is chosen to cross the kinds: missing, empty, whole, fractional, grouped and
    // non-numeric values meet in each type, including ones the type cannot read or does not list.
    const std::vector<QVariant> values{absent,           QString("10"), QString("9"),
                                       QString("1,235"), qint64(7),     8.5,
                                       QString("b"),     QString("a"),  QString("")};
    for (const auto& type : {KorvoColumnType::text(), KorvoColumnType::number(),
                             KorvoColumnType::select({"b", "a"})}) {
        // All ordered pairs are tried, 81 for each type, so both directions and each value against
        // itself are covered. A key that lost a distinction compare() makes would let sorted rows
        // disagree with direct comparison.
        for (const QVariant& a : values) {
            for (const QVariant& b : values) {
                EXPECT_EQ(type.compareKeys(type.sortKey(a), type.sortKey(b)), type.compare(a, b))
                    << a.toString().toStdString() << " vs " << b.toString().toStdString();
            }
        }
    }
}

} // namespace
