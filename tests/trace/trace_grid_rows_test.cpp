/*
 * Checks how a stored trace record becomes a grid row and how its cells are drawn. Changed bytes
 * are marked with ** in the cell text itself, and the part functions later turn those marks into
 * bold, so both sides must agree on the form. Row heights, column sets and widths are checked
 * separately.
 */
#include "trace/trace_grid_rows.h"

#include "trace_test_records.h"

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::trace_grid;

TEST(TraceGridRows, MarksChangedBytesOnly) {
    // Byte indexes count from zero and are separated by a slash, so 1/3 marks 02 and 04.
    EXPECT_EQ(markDashedText(u"01-02-03-04", u"1/3"), QStringLiteral("01-02**-03-04**"));
    EXPECT_EQ(markDashedText(u"01-02", u"5"), QStringLiteral("01-02")); // beyond the data
    EXPECT_EQ(markDashedText(u"01-02", u""), QStringLiteral("01-02"));
}

TEST(TraceGridRows, RowHeightFollowsTheByteCount) {
    // Each further 16 bytes add 20 to the height, reaching 90 at 49 bytes; a count of 0 also gives
    // 90.
    const std::pair<int, int> cases[] = {{16, 30}, {17, 50}, {32, 50}, {33, 70},
                                         {48, 70}, {49, 90}, {0, 90},  {1, 30}};
    for (const auto& [bytes, height] : cases)
        EXPECT_EQ(rowHeight(bytes), height) << bytes;
}

TEST(TraceGridRows, ScrollModeMarksHexOnlyFixedModeAllDataColumns) {
    TraceRecord record = test::liveRecord(QStringLiteral("0x1A0(RX0)"), QStringLiteral("01-02"));
    record[trace_record::DataDecimal] = QStringLiteral("1-2");
    record[trace_record::DataBinary] = QStringLiteral("01-10");
    const StoredRecord stored(record, u"1");

    const Row scroll = row(stored, false, false);
    ASSERT_EQ(scroll.cells.size(), 8);
    EXPECT_EQ(scroll.cells[2], QStringLiteral("0x1A0(RX0)**"));
    EXPECT_EQ(scroll.cells[4], QStringLiteral("01-02**"));
    EXPECT_EQ(scroll.cells[6], QStringLiteral("1-2"));

    const Row fixed = row(stored, true, true);
    ASSERT_EQ(fixed.cells.size(), 13);
    EXPECT_EQ(fixed.cells[6], QStringLiteral("1-2**"));
    EXPECT_EQ(fixed.cells[7], QStringLiteral("01-10**"));
    EXPECT_EQ(fixed.heigth, 30);
}

TEST(TraceGridRows, RenderersDrawMarkedPartsBold) {
    const QList<Part> parts = perByteParts(QStringLiteral("01-02**-03"));
    // Three bytes and two separators, each a part of its own; the stars are gone from the text.
    ASSERT_EQ(parts.size(), 5);
    EXPECT_EQ(parts[2].text, QStringLiteral("02"));
    EXPECT_TRUE(parts[2].bold);
    EXPECT_TRUE(parts[3].bold); // the separator after a bold part
    EXPECT_FALSE(parts[0].bold);

    const QList<Part> whole = wholeTextParts(QStringLiteral("0x1A0(RX0)**"));
    ASSERT_EQ(whole.size(), 1);
    EXPECT_EQ(whole[0].text, QStringLiteral("0x1A0(RX0)"));
    EXPECT_TRUE(whole[0].bold);
}

TEST(TraceGridRows, LinColumnsOnlyForTheLinVariant) {
    EXPECT_EQ(columns(false, 240).size(), 8);
    EXPECT_EQ(columns(true, 240).size(), 13);
    EXPECT_EQ(dataColumnWidth(std::nullopt, 720), 240);
    // Without a first argument the result is a third of 720; with 400 it is a quarter.
    EXPECT_EQ(dataColumnWidth(400, 720), 180);
}
