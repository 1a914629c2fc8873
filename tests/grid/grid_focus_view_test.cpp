// The grid between two other controls, as the keyboard meets it: where the focus goes with Tab and
// Control + Tab, and which cell is marked while the grid has the focus, also while rows arrive.
#include "grid/ui/korvo_grid.h"
#include "grid/ui/korvo_pagination.h"
#include "shell/app_theme.h"
#include "support/manual_timer_source.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace velmar;
using namespace std::chrono_literals;

namespace {

constexpr double COLUMN_WIDTH = 200;

// Columns "c0" to "c3" (text), 200 wide.
KorvoGridStateManager::Columns wideColumns() {
    KorvoGridStateManager::Columns result;
    for (int c = 0; c < 4; ++c) {
        const QString field = QStringLiteral("c%1").arg(c);
        result.push_back(
            std::make_unique<KorvoColumn>(field.toUpper(), field, KorvoColumnType::text()));
        result.back()->width = COLUMN_WIDTH;
    }
    return result;
}

// Rows of the default height whose cells read "<prefix><row>:<column>".
KorvoGridStateManager::Rows namedRows(int count, const QString& prefix = QStringLiteral("r")) {
    KorvoGridStateManager::Rows result;
    for (int r = 0; r < count; ++r) {
        std::vector<std::pair<QString, QVariant>> cells;
        for (int c = 0; c < 4; ++c)
            cells.emplace_back(QStringLiteral("c%1").arg(c),
                               QStringLiteral("%1%2:%3").arg(prefix).arg(r).arg(c));
        result.push_back(std::make_unique<KorvoRow>(std::move(cells)));
    }
    return result;
}

// A line edit, the grid and a button in one window, in the light or the dark style. Tab reaches
// every control, buttons too, as on the desktops the program runs on.
class FocusViewTest : public ::testing::TestWithParam<bool> {
protected:
    FocusViewTest() : _tabFocus(QGuiApplication::styleHints()->tabFocusBehavior()) {
        QGuiApplication::styleHints()->setTabFocusBehavior(Qt::TabFocusAllControls);
    }
    ~FocusViewTest() override { QGuiApplication::styleHints()->setTabFocusBehavior(_tabFocus); }

    // `pageSize`: the rows come in pages under a pagination footer, as in the trace.
    void make(int rowCount, std::optional<qint64> pageSize = std::nullopt) {
        auto* layout = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        layout->addWidget(before);
        KorvoGrid::Options options;
        options.timers = &timers;
        options.configuration =
            GetParam() ? KorvoGridConfiguration::dark() : KorvoGridConfiguration::light();
        if (pageSize)
            options.createFooter = [this, size = *pageSize](KorvoGridStateManager& manager) {
                manager.setPageSize(size, false);
                return new KorvoPagination(manager, timers);
            };
        grid = new KorvoGrid(wideColumns(), namedRows(rowCount), std::move(options), &window);
        layout->addWidget(grid, 1);
        after = new QPushButton(QStringLiteral("after"), &window);
        layout->addWidget(after);
        manager = &grid->stateManager();
        if (pageSize)
            manager->setPage(1);
        window.resize(600, 420);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        before->setFocus(Qt::OtherFocusReason);
        settle();
    }
    void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // The key goes to whatever holds the focus; 2 ms pass, past the throttle of moving keys.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        timers.advance(2ms);
        settle();
    }
    // A batch of rows goes on top of a paged grid, as the trace's scroll mode puts it there.
    void arrive(int count) {
        manager->insertRows(0, namedRows(count, QStringLiteral("n")), false);
        manager->resetPage(true, false);
        manager->notifyListeners(true, KorvoOperation::insertRows);
        settle();
    }
    std::optional<KorvoGridCellPosition> position() const { return manager->currentCellPosition(); }
    QImage grab() const { return grid->grab().toImage().convertToFormat(QImage::Format_ARGB32); }
    QRect cell(qint64 rowIdx, qint64 columnIdx) const {
        return grid->cellRect(rowIdx, manager->columnAtDisplayPosition(columnIdx)).toRect();
    }

    // The mark of the current cell as drawn: its border in the style's activated border colour
    // (the grid's own colours are kept) and, inside it, a line standing out 3:1 from the cell and
    // from the rows around it. `background`: the cell's colour, when something covers its inside.
    void expectMarked(qint64 rowIdx, qint64 columnIdx,
                      std::optional<QColor> background = std::nullopt) const {
        const QImage image = grab();
        const QRect rect = cell(rowIdx, columnIdx);
        ASSERT_FALSE(rect.isEmpty());
        const KorvoGridStyleConfig& style = grid->configuration().style;
        const QColor inside = background.value_or(
            image.pixelColor(rect.center().x(), rect.top() + 4)); // above the text
        for (const QPoint& edge :
             {QPoint(rect.left(), rect.center().y()), QPoint(rect.center().x(), rect.top()),
              QPoint(rect.right(), rect.center().y()), QPoint(rect.center().x(), rect.bottom())})
            EXPECT_EQ(image.pixelColor(edge), QColor::fromRgba(style.activatedBorderColor))
                << edge.x() << "," << edge.y();
        for (const QPoint& line :
             {QPoint(rect.left() + 1, rect.center().y()), QPoint(rect.center().x(), rect.top() + 1),
              QPoint(rect.right() - 1, rect.center().y()),
              QPoint(rect.center().x(), rect.bottom() - 1)}) {
            EXPECT_GE(ColorUtils::contrastRatio(image.pixelColor(line), inside), 3.0)
                << line.x() << "," << line.y();
            EXPECT_GE(
                ColorUtils::contrastRatio(image.pixelColor(line), QColor::fromRgba(style.rowColor)),
                3.0)
                << line.x() << "," << line.y();
        }
    }
    // No current cell's mark at that cell: its left edge shows no border colour.
    void expectUnmarked(qint64 rowIdx, qint64 columnIdx) const {
        const QRect rect = cell(rowIdx, columnIdx);
        ASSERT_FALSE(rect.isEmpty());
        EXPECT_NE(grab().pixelColor(rect.left(), rect.center().y()),
                  QColor::fromRgba(grid->configuration().style.activatedBorderColor));
    }

    test::ManualTimerSource timers;
    QWidget window;
    QLineEdit* before = nullptr;
    KorvoGrid* grid = nullptr;
    QPushButton* after = nullptr;
    KorvoGridStateManager* manager = nullptr;

private:
    Qt::TabFocusBehavior _tabFocus;
};

} // namespace

TEST_P(FocusViewTest, TabIntoTheGridMarksTheFirstCellInViewAndTheMarkFollowsTab) {
    make(20);
    // Rows are 45 high with a line of 1 under each: row 2 spans 92 to 137 and is cut by more
    // than half at 120, so row 3 is the top row; column 0 (0 to 200) is cut by more than half
    // at 130, so column 1 is the first one in view.
    grid->setVerticalOffset(120);
    grid->setHorizontalOffset(130);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(position(), (KorvoGridCellPosition{1, 3}));
    expectMarked(3, 1);

    // Tab keeps moving the current cell, and the mark with it.
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(position(), (KorvoGridCellPosition{2, 3}));
    expectMarked(3, 2);
    expectUnmarked(3, 1);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(position(), (KorvoGridCellPosition{1, 3}));
    expectMarked(3, 1);

    // The open editor covers the cell's inside, not its mark.
    press(Qt::Key_F2);
    ASSERT_EQ(QApplication::focusWidget(), grid->cellEditor());
    expectMarked(3, 1, QColor::fromRgba(grid->configuration().style.editCellColor));
}

// The current row's colour, a checked row's blend, whole-row selection and the editing colours:
// the mark stands out on each.
TEST_P(FocusViewTest, TheMarkStandsOutOnEveryBackgroundTheCurrentCellCanHave) {
    make(5);
    press(Qt::Key_Tab);
    ASSERT_EQ(position(), (KorvoGridCellPosition{0, 0}));
    expectMarked(0, 0);
    KorvoRow* row = manager->rowList()[0];
    manager->setRowChecked(row, true);
    settle();
    expectMarked(0, 0);
    manager->setRowChecked(row, false);
    manager->setSelectingMode(KorvoGridSelectingMode::row);
    settle();
    expectMarked(0, 0);
    manager->setSelectingMode(KorvoGridSelectingMode::cell);
    KorvoColumn* first = manager->columnAtDisplayPosition(0);
    first->readOnly = true;
    first->enableEditingMode = false; // no editor covers the cell
    manager->setEditing(true);
    settle();
    ASSERT_EQ(grid->cellEditor(), nullptr);
    expectMarked(0, 0);
}

TEST_P(FocusViewTest, ControlTabLeavesTheGridForTheNextControlAndBackForThePreviousOne) {
    make(20);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), grid);
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), after);
    press(Qt::Key_Backtab, Qt::ShiftModifier); // back in: the current cell is where it was
    ASSERT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(position(), (KorvoGridCellPosition{0, 0}));
    expectMarked(0, 0);
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);

    // From an open cell editor and from a column filter field alike.
    grid->setFocus(Qt::TabFocusReason);
    press(Qt::Key_F2);
    ASSERT_NE(grid->cellEditor(), nullptr);
    ASSERT_EQ(grid->cellEditor(), QApplication::focusWidget());
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), after);
    manager->setEditing(false);
    manager->setShowColumnFilter(true);
    grid->setFocus(Qt::TabFocusReason);
    settle();
    press(Qt::Key_F3);
    ASSERT_TRUE(grid->isAncestorOf(QApplication::focusWidget()));
    ASSERT_NE(QApplication::focusWidget(), grid);
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), before);
}

TEST_P(FocusViewTest, RowsArrivingKeepTheMarkedCellInPlaceWhileTheGridHasTheFocus) {
    make(12, 5);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(position(), (KorvoGridCellPosition{0, 0}));
    // The paged rows move on under the cell at each batch; the cell stays and Tab goes on from it.
    arrive(3);
    EXPECT_EQ(position(), (KorvoGridCellPosition{0, 0}));
    expectMarked(0, 0);
    press(Qt::Key_Tab);
    arrive(3);
    EXPECT_EQ(position(), (KorvoGridCellPosition{1, 0}));
    EXPECT_EQ(manager->currentCell()->value().toString(), QStringLiteral("n0:1"));
    expectMarked(0, 1);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    arrive(2);
    EXPECT_EQ(position(), (KorvoGridCellPosition{1, 2}));
    expectMarked(2, 1);
    // All rows replaced at once, as the trace's fixed mode does.
    manager->removeAllRows(false);
    manager->appendRows(namedRows(4, QStringLiteral("f")));
    settle();
    EXPECT_EQ(position(), (KorvoGridCellPosition{1, 2}));
    expectMarked(2, 1);
    // Fewer rows than the cell's row: the last one.
    manager->removeAllRows(false);
    manager->appendRows(namedRows(2, QStringLiteral("g")));
    settle();
    EXPECT_EQ(position(), (KorvoGridCellPosition{1, 1}));

    // Control + Tab leaves the rows for the page buttons below them, the way Shift + Tab from the
    // first of them comes back; Tab goes on from there to the next control.
    press(Qt::Key_Tab, Qt::ControlModifier);
    QWidget* firstPageControl = QApplication::focusWidget();
    ASSERT_NE(firstPageControl, grid);
    ASSERT_TRUE(grid->isAncestorOf(firstPageControl)) << "the footer's first control";
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), grid);
    press(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), firstPageControl);
    for (int presses = 0; presses < 10 && QApplication::focusWidget() != after; ++presses)
        press(Qt::Key_Tab);

    // Without the focus the paged grid clears its current cell as before.
    ASSERT_EQ(QApplication::focusWidget(), after);
    arrive(1);
    EXPECT_EQ(manager->currentCell(), nullptr);

    // Back with Shift + Tab: over the footer's page buttons, each in turn, into the grid.
    manager->appendRows(namedRows(20, QStringLiteral("h")));
    settle();
    QWidget* previous = QApplication::focusWidget();
    for (int presses = 0; presses < 10 && QApplication::focusWidget() != grid; ++presses) {
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_NE(QApplication::focusWidget(), previous) << "stuck after " << presses;
        previous = QApplication::focusWidget();
    }
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_TRUE(manager->currentCell());
}

TEST_P(FocusViewTest, AGridTabbedIntoBeforeItsFirstRowsMarksACellWhenTheyCome) {
    make(0, 5);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(manager->currentCell(), nullptr);
    arrive(3);
    EXPECT_EQ(position(), (KorvoGridCellPosition{0, 0}));
    expectMarked(0, 0);
}

// Hiding a column resets the current cell; in a focused grid the cell comes back in its own
// column, moved to the left, or, with that column hidden, in the column that takes its place.
TEST_P(FocusViewTest, AColumnHiddenWhileTheGridHasTheFocusKeepsTheCellInItsColumnOrPlace) {
    make(4);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    press(Qt::Key_Down);
    ASSERT_EQ(position(), (KorvoGridCellPosition{1, 1}));
    manager->hideColumn(manager->columnAtDisplayPosition(0), true);
    settle();
    EXPECT_EQ(position(), (KorvoGridCellPosition{0, 1}));
    EXPECT_EQ(manager->currentCell()->value().toString(), QStringLiteral("r1:1"));
    manager->hideColumn(manager->columnAtDisplayPosition(0), true);
    settle();
    EXPECT_EQ(position(), (KorvoGridCellPosition{0, 1}));
    EXPECT_EQ(manager->currentCell()->value().toString(), QStringLiteral("r1:2"));
    expectMarked(1, 0);
}

INSTANTIATE_TEST_SUITE_P(Styles, FocusViewTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Dark" : "Light";
                         });
