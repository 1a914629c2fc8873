/*
 * Checks the saved trace filter from single comparisons up to a running grid. The tests at the top
 * need no file: they call filter types directly, apply them to a small two-column grid, or read
 * the grid configuration. The later ones share a fixture that points the work-folder preference at
 * a temporary folder, so saving and loading meet at the same Trace_Filter.json. They write that
 * file enciphered or as raw bytes, then look at the filter rows that result. The last one shows a
 * real view and has to wait, because the view restores the filter only after it has started.
 */
#include "busdb/enciphered_json_file.h"
#include "grid/korvo_grid_state_manager.h"
#include "shell/pref_service.h"
#include "shell/shell_keys.h"
#include "support/manual_timer_source.h"
#include "support/temporary_settings.h"
#include "support/wait_until.h"
#include "trace/bottom_sheet_demo_state.h"
#include "trace/trace_filter_file.h"
#include "trace/trace_filter_types.h"
#include "trace/trace_grid_configuration.h"
#include "trace/trace_keys.h"
#include "trace/ui/trace_grid_view.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmar;

namespace {

const KorvoColumn textColumn("Data", "messageIdData", KorvoColumnType::text());

// Built anew for each grid, because the columns are held by unique_ptr and pass to the manager
// that receives them.
KorvoGridStateManager::Columns traceColumns() {
    KorvoGridStateManager::Columns columns;
    columns.push_back(std::make_unique<KorvoColumn>("ID", "messageId", KorvoColumnType::text()));
    columns.push_back(
        std::make_unique<KorvoColumn>("Data", "messageIdData", KorvoColumnType::text()));
    return columns;
}

// The cell keys must equal the field names in traceColumns, since filters and shownIds look cells
// up by field.
KorvoGridStateManager::Rows traceRows(const std::vector<std::pair<QString, QString>>& rows) {
    KorvoGridStateManager::Rows result;
    for (const auto& [id, data] : rows)
        result.push_back(std::make_unique<KorvoRow>(
            std::vector<std::pair<QString, QVariant>>{{"messageId", id}, {"messageIdData", data}}));
    return result;
}

// Reads rowList, which leaves out rows the filter rejects, so the joined ids show both which rows
// pass and their order.
QString shownIds(const KorvoGridStateManager& grid) {
    QStringList ids;
    for (const KorvoRow* row : grid.rowList())
        ids << row->cell("messageId")->value().toString();
    return ids.join(',');
}

TEST(TraceFilterTypes, CommaSeparatedContainsAnyPieceIgnoringCase) {
    const KorvoFilterType type = trace_filter_types::CommaSeparatedFilter();
    EXPECT_EQ(type.title(), "Comma separated contains");
    // The pieces are 1a0 and 2b, and one match is enough: 0x1A0(RX0) holds the first, 0x2B0 the
    // second, 0x3C0 neither.
    EXPECT_TRUE(type.compare("0x1A0(RX0)", "1a0,2b", textColumn));
    EXPECT_TRUE(type.compare("0x2B0", "1a0,2b", textColumn));
    EXPECT_FALSE(type.compare("0x3C0", "1a0,2b", textColumn));
    EXPECT_TRUE(type.compare("0x3C0", "1a0,", textColumn)); // an empty piece passes every row
    EXPECT_FALSE(type.compare("0x3C0", " 3c", textColumn)); // blanks are not trimmed
}

TEST(TraceFilterTypes, EmptyContentsPassesOnlyEmptyCellsOnceItHasAValue) {
    const KorvoFilterType type = trace_filter_types::EmptyFilter();
    EXPECT_EQ(type.title(), "Empty contents");
    KorvoGridStateManager grid(traceColumns(), traceRows({{"1A0", "01-02"}, {"2B0", ""}}));
    grid.setFilterWithFilterRows({FilterHelper::createFilterRow("messageIdData", type, "")});
    EXPECT_FALSE(grid.hasFilter()); // no value: no filter row
    // The x only makes the filter active and is not looked for in the cells: 2B0 passes because
    // its data is empty.
    grid.setFilterWithFilterRows({FilterHelper::createFilterRow("messageIdData", type, "x")});
    EXPECT_EQ(shownIds(grid), "2B0");
}

TEST(TraceGridConfiguration, TenFilterTypesAndTheThemesStyle) {
    QStringList titles;
    for (const KorvoFilterType& type : trace_grid::configuration(std::nullopt).columnFilter.filters)
        titles << type.title();
    EXPECT_EQ(titles, QStringList({"Contains", "Equals", "Starts with", "Ends with", "Greater than",
                                   "Greater than or equal to", "Less than", "Less than or equal to",
                                   "Empty contents", "Comma separated contains"}));
    EXPECT_EQ(trace_grid::configuration(std::nullopt).columnFilter.debounceMilliseconds, 300);
    EXPECT_EQ(trace_grid::configuration(QString("dark")).style, KorvoGridStyleConfig::dark());
    EXPECT_EQ(trace_grid::configuration(QString("light")).style, KorvoGridStyleConfig::light());
    // An unknown theme name and a missing one both fall back to the light style.
    EXPECT_EQ(trace_grid::configuration(QString("other")).style, KorvoGridStyleConfig::light());
    EXPECT_EQ(trace_grid::configuration(std::nullopt).style, KorvoGridStyleConfig::light());
}

class TraceFilterFileTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the folder is known here. Each test gets its
    // own fixture and so sets the preference again.
    TraceFilterFileTest() { PrefService::setString(APPL_WORK_LOCAL_PATH, settings.folder()); }
    QString filePath() const { return settings.folder() + "/Trace_Filter.json"; }
    // Goes through EncipheredJsonFile because the loader expects that form; ordered_json keeps the
    // keys in the order written.
    void store(const char* json) {
        EncipheredJsonFile::write(filePath(), nlohmann::ordered_json::parse(json), "test");
    }

    test::TemporarySettings settings;
    // Saved filters name their type by title, and loading looks the title up in this list.
    const std::vector<KorvoFilterType> types = trace_filter_types::all();
};

TEST_F(TraceFilterFileTest, SavesInKeyOrderAndAnEmptyFilterRemovesTheFile) {
    TraceFilterFile file;
    // The two messageIdData rows are deliberately separated by a messageId row, to show how saving
    // regroups them.
    const std::vector<KorvoFilterRow> rows = {
        FilterHelper::createFilterRow("messageIdData", trace_filter_types::EmptyFilter(), "x"),
        FilterHelper::createFilterRow("messageId", trace_filter_types::CommaSeparatedFilter(),
                                      "1a0,2b"),
        FilterHelper::createFilterRow("messageIdData", KorvoFilterTypes::contains(), "01")};
    file.save(FilterHelper::convertRowsToMap(rows));
    const nlohmann::ordered_json stored = EncipheredJsonFile::read(filePath());
    EXPECT_EQ(stored.dump(), R"({"messageIdData":[{"Empty contents":"x"},{"Contains":"01"}],)"
                             R"("messageId":[{"Comma separated contains":"1a0,2b"}]})");
    // Rows are grouped by column, in order of each column's first appearance, so rows 0, 1, 2 come
    // back as 0, 2, 1.
    EXPECT_EQ(FilterHelper::convertMapToRows(*file.load(), types),
              (std::vector<KorvoFilterRow>{rows[0], rows[2], rows[1]}));

    file.save(nlohmann::ordered_json::object());
    EXPECT_FALSE(QFile::exists(filePath()));
    EXPECT_FALSE(file.load());
}

TEST_F(TraceFilterFileTest, AFailedWriteIsReportedAndNothingIsStoredWithoutAWorkFolder) {
    TraceFilterFile file;
    // Nothing creates this subfolder, so the write fails and save must throw instead of losing the
    // filter silently.
    PrefService::setString(APPL_WORK_LOCAL_PATH, settings.folder() + "/missing");
    EXPECT_THROW(file.save(nlohmann::ordered_json::parse(R"({"all":[{"Contains":"a"}]})")),
                 KorvoFilterFileError);
    PrefService::setString(APPL_WORK_LOCAL_PATH, "");
    // Having no path is not an error, unlike a path that cannot be written: save returns quietly
    // and load finds nothing.
    EXPECT_FALSE(TraceFilterFile::path());
    EXPECT_NO_THROW(file.save(nlohmann::ordered_json::parse(R"({"all":[{"Contains":"a"}]})")));
    EXPECT_FALSE(file.load());
}

TEST_F(TraceFilterFileTest, RestoresTheSavedFilterAtStart) {
    KorvoGridStateManager grid(traceColumns(),
                               traceRows({{"1A0", "01"}, {"2B0", "1A"}, {"3C0", "02"}}));
    store(R"({"all":[{"Contains":"1a"}]})");
    // The result is an optional problem text, so false means the file was loaded without
    // complaint.
    EXPECT_FALSE(TraceFilterFile::loadDefaultFilter(grid, types));
    ASSERT_EQ(grid.filterRows().size(), 1u);
    EXPECT_TRUE(grid.filterRows()[0].isAllColumns());
    // 1a is found in the id of 1A0 and in the data of 2B0; 3C0 with 02 has it in neither column.
    EXPECT_EQ(shownIds(grid), "1A0,2B0"); // tried against every column

    // A second grid, so that the filter already set on the first cannot affect the result.
    KorvoGridStateManager other(traceColumns(), traceRows({{"1A0", "01"}}));
    store(R"({"messageId":[{"Contains":""}]})");
    EXPECT_FALSE(TraceFilterFile::loadDefaultFilter(other, types));
    EXPECT_FALSE(other.hasFilter());
}

TEST_F(TraceFilterFileTest, ADamagedOrUnknownFileAppliesNothingAndSaysWhy) {
    KorvoGridStateManager grid(traceColumns(), traceRows({{"1A0", "01"}, {"2B0", "02"}}));
    // The messageId entry is valid, but Fuzzy is no known title. The file is taken whole or not at
    // all, so the valid entry is not applied either.
    store(R"({"messageId":[{"Contains":"1A0"}],"messageIdData":[{"Fuzzy":"0"}]})");
    EXPECT_TRUE(TraceFilterFile::loadDefaultFilter(grid, types));
    EXPECT_FALSE(grid.hasFilter());

    // Written directly, past EncipheredJsonFile, so that reading it back fails. It must be closed
    // before the load for the bytes to reach the disk.
    QFile damaged(filePath());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("AES\x02 not really");
    damaged.close();
    const std::optional<QString> problem = TraceFilterFile::loadDefaultFilter(grid, types);
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->startsWith("The saved trace filter was not applied"));
    EXPECT_FALSE(grid.hasFilter());
}

TEST_F(TraceFilterFileTest, TheTraceGridRestoresItOnceItHasStarted) {
    // Stored before the view exists, as the view reads the file during its own start.
    store(R"({"messageId":[{"Comma separated contains":"1a0,2b"}]})");
    PrefService::setDouble(MEMORY_PREF_TAG, 1e9);
    test::ManualTimerSource timers;
    BottomSheetDemoState sheet(QStringList{"1A0", "2B0"}, timers);
    TraceGridView view(sheet, TraceGridView::Options{});
    view.resize(900, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The filter may arrive some time after the window is exposed, so the test waits for a row
    // before it looks at one.
    ASSERT_TRUE(test::waitUntil([&] { return !view.stateManager().filterRows().empty(); }));
    ASSERT_EQ(view.stateManager().filterRows().size(), 1u);
    EXPECT_EQ(view.stateManager().filterRows()[0].type.title(), "Comma separated contains");
}

} // namespace
