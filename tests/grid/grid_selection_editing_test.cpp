/*
 * Checks how a grid's selection becomes clipboard text, how such text becomes cell values again,
 * and which edits are accepted. The selection and editing tests drive a KorvoGridStateManager
 * without any widget: they fill it from gridColumns() and numberedRows(), set the current cell,
 * may extend the selection from it, and read text or values back. The current cell comes first
 * because it is one corner of the selection. Paste cases go through stringToList, so parser and
 * pasteCellValue are tested together, while the filter for typed decimals is tested alone.
 */
#include "grid/decimal_text_input_formatter.h"
#include "grid/korvo_clipboard_transformation.h"
#include "grid/korvo_grid_view_services.h"
#include "grid_fixture.h"

#include <gtest/gtest.h>

using namespace velmar;
using velmar::testing::gridColumns;
using velmar::testing::gridRow;

namespace {

// Rows "r0".."r{n-1}" with dlc = index and data "d<index>".
KorvoGridStateManager::Rows numberedRows(int count) {
    KorvoGridStateManager::Rows rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(gridRow(QString("r%1").arg(i), i, QString("d%1").arg(i)));
    return rows;
}

QString value(KorvoGridStateManager& manager, qint64 rowIdx, const QString& field) {
    return korvoValueText(manager.rowList()[rowIdx]->cell(field)->value());
}

void setCurrent(KorvoGridStateManager& manager, qint64 columnIdx, qint64 rowIdx) {
    manager.setCurrentCell(
        manager.rowList()[rowIdx]->cell(manager.columnAtDisplayPosition(columnIdx)->field), rowIdx);
}

} // namespace

// Each line feed outside quotes starts another line, so text that ends in one yields a last line
// with a single empty value: the first case gives three lines. A carriage return is dropped only
// in front of a line feed.
TEST(ClipboardTransformation, SplitsAtLineFeedsAndTabsKeepingALoneCarriageReturn) {
    using Rows = QList<QStringList>;
    struct Case {
        QString text;
        Rows rows;
    };
    const Case cases[] = {
        {"1\t2\r\n3\t4\n", Rows{{"1", "2"}, {"3", "4"}, {""}}},
        {"a\rb\tc", Rows{{"a\rb", "c"}}},
        {"", Rows{{""}}},
        {"\n", Rows{{""}, {""}}},
        // Quoted values come back whole, with their tabs, line breaks and quotes.
        {"\"x\ty\"\tz", Rows{{"x\ty", "z"}}},
        {"\"two\nlines\"\n\"say \"\"hi\"\"\"", Rows{{"two\nlines"}, {"say \"hi\""}}},
        // Quotes that do not close a value are plain text, as other programs mean them.
        {"\"open\tx", Rows{{"\"open", "x"}}},
        {"\"a\"b\tc", Rows{{"\"a\"b", "c"}}},
        {"5\" disk", Rows{{"5\" disk"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KorvoClipboardTransformation::stringToList(c.text), c.rows)
            << c.text.toStdString();
}

TEST(ClipboardTransformation, CopiedValuesWithTabsLineBreaksOrQuotesPasteBackIntoOneCell) {
    // A value is quoted when it holds a tab or line break or begins with a quote. The quote inside
    // 5" disk opens nothing, so that value is written bare, and the empty value leaves two tabs
    // side by side.
    const QStringList values{"tab\there", "plain", "\"quoted\"", "line\r\nbreak", "", "5\" disk"};
    QString text;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            text.append(u'\t');
        KorvoClipboardTransformation::appendValue(text, values[i]);
    }
    EXPECT_EQ(text, "\"tab\there\"\tplain\t\"\"\"quoted\"\"\"\t\"line\r\nbreak\"\t\t5\" disk");
    EXPECT_EQ(KorvoClipboardTransformation::stringToList(text), QList<QStringList>{values});
}

TEST(Selection, CopyTextOfABlockIsItsRectangleWhicheverCornerIsCurrent) {
    KorvoGridStateManager manager(gridColumns(), numberedRows(8));
    EXPECT_EQ(manager.currentSelectingText(), ""); // no current cell
    setCurrent(manager, 2, 5);
    EXPECT_EQ(manager.currentSelectingText(), "d5"); // the current cell alone
    // Positions are column first, then row. With the current cell at column 2, row 5, this corner
    // spans columns 0 to 2 and rows 3 to 5, though it lies above and to the left.
    manager.setCurrentSelectingPosition(KorvoGridCellPosition{0, 3});
    EXPECT_EQ(manager.currentSelectingText(), "r3\t3\td3\nr4\t4\td4\nr5\t5\td5");
    EXPECT_TRUE(manager.isSelectedCell(manager.columnAtDisplayPosition(1), 4));
    EXPECT_FALSE(manager.isSelectedCell(manager.columnAtDisplayPosition(1), 6));

    // A value holding a tab is quoted, so pasting the copy never spreads it over two cells.
    manager.changeCellValue(manager.rowList()[3]->cell("name"), "a\tb");
    setCurrent(manager, 0, 3);
    manager.setCurrentSelectingPosition(KorvoGridCellPosition{1, 3});
    EXPECT_EQ(manager.currentSelectingText(), "\"a\tb\"\t3");
}

TEST(Selection, RowModeCopiesRowsInTheOrderTheyWereSelected) {
    KorvoGridStateManager manager(gridColumns(), numberedRows(10));
    manager.setSelectingMode(KorvoGridSelectingMode::row);
    setCurrent(manager, 0, 0);
    // Neither ascending nor descending, so copying in grid order would give a different text; row
    // 0, which only holds the current cell, is not copied.
    for (const qint64 rowIdx : {7, 2, 5})
        manager.toggleSelectingRow(rowIdx);
    EXPECT_EQ(manager.currentSelectingText(), "r7\t7\td7\nr2\t2\td2\nr5\t5\td5");
    manager.toggleSelectingRow(2);
    manager.toggleSelectingRow(2); // twice: as before, appended again
    EXPECT_EQ(manager.selectedRows().size(), 3u);

    // The bounds may come in reverse: 4 and 1 select rows 1 to 4 from the top down, replacing the
    // three rows selected before.
    manager.setCurrentSelectingRowsByRange(4, 1);
    ASSERT_EQ(manager.selectedRows().size(), 4u);
    EXPECT_EQ(manager.selectedRows().front(), manager.rowList()[1]);
    manager.setCurrentSelectingRowsByRange(2, 99); // past the rows: nothing changes
    EXPECT_EQ(manager.selectedRows().size(), 4u);
}

TEST(Selection, SelectAllCoversTheGridExceptInModeNone) {
    KorvoGridStateManager manager(gridColumns(), numberedRows(4));
    manager.setAllCurrentSelecting();
    EXPECT_EQ(manager.currentCellPosition(), (KorvoGridCellPosition{0, 0}));
    EXPECT_EQ(manager.currentSelectingPosition(), (KorvoGridCellPosition{2, 3}));

    KorvoGridStateManager none(gridColumns(), numberedRows(4));
    none.setSelectingMode(KorvoGridSelectingMode::none);
    none.setAllCurrentSelecting();
    EXPECT_EQ(none.currentCell(), nullptr);
    EXPECT_FALSE(none.hasCurrentSelectingPosition());
}

TEST(Selection, HorizontalModeSelectsARunInReadingOrder) {
    KorvoGridStateManager manager(gridColumns(), numberedRows(5));
    manager.setSelectingMode(KorvoGridSelectingMode::horizontal);
    // The run starts at column 2 of row 1, takes in all of row 2 and ends at column 1 of row 3.
    // Column 0 of row 2 tells it from a block, which would cover columns 1 and 2 only.
    setCurrent(manager, 2, 1);
    manager.setCurrentSelectingPosition(KorvoGridCellPosition{1, 3});
    const auto selected = [&](qint64 column, qint64 row) {
        return manager.isSelectedCell(manager.columnAtDisplayPosition(column), row);
    };
    EXPECT_FALSE(selected(1, 1));
    EXPECT_TRUE(selected(2, 1));
    EXPECT_TRUE(selected(0, 2));
    EXPECT_TRUE(selected(1, 3));
    EXPECT_FALSE(selected(2, 3));
}

TEST(Editing, EditingStartsOnlyOnAnEditableCellInAnEditableMode) {
    KorvoGridStateManager manager(gridColumns(), numberedRows(3));
    manager.setEditing(true); // no current cell
    EXPECT_FALSE(manager.isEditing());
    manager.columnList()[2]->enableEditingMode = false;
    setCurrent(manager, 2, 0);
    // A second corner is set so that the refused setEditing below can be seen to clear it.
    manager.setCurrentSelectingPosition(KorvoGridCellPosition{0, 1});
    velmar::testing::EventLog log(manager);
    manager.setEditing(true);
    EXPECT_FALSE(manager.isEditing());
    EXPECT_FALSE(manager.hasCurrentSelectingPosition()); // cleared all the same
    const auto events = log.take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].operations().contains(KorvoOperation::setEditing));

    setCurrent(manager, 0, 0);
    manager.setEditing(true);
    EXPECT_TRUE(manager.isEditing());
    // Column 0 could be edited a moment ago, so the refusal below comes from the grid mode alone.
    manager.setGridMode(KorvoGridMode::select);
    setCurrent(manager, 0, 1);
    manager.setEditing(true);
    EXPECT_FALSE(manager.isEditing());
}

TEST(Editing, ChangeCellValueStoresOnlyRealChangesAndNumbersAsNumbers) {
    KorvoGridStateManager manager(gridColumns(), numberedRows(3));
    std::vector<KorvoGridOnChangedEvent> changes;
    manager.onChanged = [&](const KorvoGridOnChangedEvent& event) { changes.push_back(event); };
    KorvoCell* dlc = manager.rowList()[1]->cell("dlc");
    velmar::testing::EventLog log(manager);

    manager.changeCellValue(dlc, "1"); // the same text as the stored 1
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(manager.rowList()[1]->state(), KorvoRowState::none);

    manager.changeCellValue(dlc, "1", true, true); // forced
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(manager.rowList()[1]->state(), KorvoRowState::updated);

    // Text for this column is rounded to a whole number and stored as one: 1234.6 becomes 1235,
    // not a string.
    manager.changeCellValue(dlc, "1234.6");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(dlc->value(), QVariant(qint64(1235)));
    EXPECT_EQ(changes[1].columnIndex, 1);
    EXPECT_EQ(changes[1].rowIndex, 1);
    EXPECT_EQ(changes[1].oldValue.toLongLong(), 1);

    manager.columnList()[0]->readOnly = true;
    manager.changeCellValue(manager.rowList()[0]->cell("name"), "x");
    EXPECT_EQ(value(manager, 0, "name"), "r0");
}

TEST(Editing, PasteRepeatsOverTheSelectedBlockAndPassesOverCellsThatMayNotChange) {
    struct Case {
        const char* name;
        std::function<void(KorvoGridStateManager&)> setUp;
        QString text;
        QStringList expected; // rows: name|dlc|data
    };
    // Lines beyond the last row are dropped, not added as rows: pasting a and b at row 2 of three
    // leaves b nowhere to go.
    const Case cases[] = {
        {"1x1 into a 3x2 block",
         [](KorvoGridStateManager& m) {
             setCurrent(m, 0, 0);
             m.setCurrentSelectingPosition(KorvoGridCellPosition{2, 1});
         },
         "7",
         {"7|7|7", "7|7|7", "r2|2|d2"}},
        {"2 rows at the last row",
         [](KorvoGridStateManager& m) { setCurrent(m, 0, 2); },
         "a\nb",
         {"r0|0|d0", "r1|1|d1", "a|2|d2"}},
        {"read-only column passed over",
         [](KorvoGridStateManager& m) {
             // The 5 is used up by the column it was meant for, so y still lands in data instead
             // of moving one column left.
             m.columnList()[1]->readOnly = true;
             setCurrent(m, 0, 0);
         },
         "x\t5\ty",
         {"x|0|y", "r1|1|d1", "r2|2|d2"}},
        {"row mode fills the selected rows from the first column",
         [](KorvoGridStateManager& m) {
             m.setSelectingMode(KorvoGridSelectingMode::row);
             // The current cell sits in column 2 of row 1, yet neither that column nor that row
             // counts in row mode.
             setCurrent(m, 2, 1);
             m.toggleSelectingRow(2);
             m.toggleSelectingRow(0);
         },
         "p\t9\tq",
         {"p|9|q", "r1|1|d1", "p|9|q"}},
        {"a trailing line break over a wide block",
         [](KorvoGridStateManager& m) {
             // stringToList gives two lines here, {u, 8, v} and one empty value. The second clears
             // the name in row 1 and is not repeated across the block, so 1 and d1 stay.
             setCurrent(m, 0, 0);
             m.setCurrentSelectingPosition(KorvoGridCellPosition{2, 1});
         },
         "u\t8\tv\n",
         {"u|8|v", "|1|d1", "r2|2|d2"}}, // the empty last line fills only its one place
    };
    for (const Case& c : cases) {
        KorvoGridStateManager manager(gridColumns(), numberedRows(3));
        c.setUp(manager);
        manager.pasteCellValue(KorvoClipboardTransformation::stringToList(c.text));
        QStringList rows;
        for (qint64 r = 0; r < 3; ++r)
            rows.append(QStringList{value(manager, r, "name"), value(manager, r, "dlc"),
                                    value(manager, r, "data")}
                            .join('|'));
        EXPECT_EQ(rows, c.expected) << c.name;
    }
}

TEST(DecimalTextInputFormatter, AcceptsOnlySignedDecimalsWithTheirDigits) {
    // The check runs on text that is still being typed, so an empty text and a lone minus have to
    // pass. With no decimals allowed, the separator itself is refused.
    const DecimalTextInputFormatter whole(0, '.');
    for (const QString text : {"", "-", "12", "-12", "007"})
        EXPECT_TRUE(whole.accepts(text)) << text.toStdString();
    for (const QString text : {"1.5", "1,5", "+1", "1e3", "1 000", ".", "a", "1-"})
        EXPECT_FALSE(whole.accepts(text)) << text.toStdString();

    const DecimalTextInputFormatter cents(2, '.');
    for (const QString text : {"3.", "3.1", "3.14", "-0.5"})
        EXPECT_TRUE(cents.accepts(text)) << text.toStdString();
    // A digit must stand before the separator, and at most two after it.
    for (const QString text : {"3.141", ".5", "3..1", "3,1"})
        EXPECT_FALSE(cents.accepts(text)) << text.toStdString();
    // Refused text leaves the old text standing.
    EXPECT_EQ(cents.formatEditUpdate("3.1", "3.1x"), "3.1");
}
