#include "grid_fixture.h"

#include "grid/korvo_pagination_window.h"
#include "grid/ui/korvo_grid.h"
#include "grid/ui/korvo_pagination.h"

#include <QToolButton>

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::testing;

namespace {

using Window = KorvoPaginationWindow;

QStringList numbered(qint64 count) {
    QStringList names;
    for (qint64 i = 1; i <= count; ++i)
        names.append(QString::number(i));
    return names;
}

QList<qint64> pages(Window::Range range) {
    QList<qint64> numbers;
    for (qint64 i = range.start; i < range.end; ++i)
        numbers.append(i + 1);
    return numbers;
}

TEST(PaginationWindow, ItemSizeFollowsTheWidth) {
    EXPECT_EQ(Window::itemSize(449), 0);
    EXPECT_EQ(Window::itemSize(450), 1);
    EXPECT_EQ(Window::itemSize(649), 2);
    EXPECT_EQ(Window::itemSize(650), 3);
    EXPECT_EQ(Window::itemSize(2000), 3);
    EXPECT_EQ(Window::itemSize(100), 0);
    EXPECT_EQ(Window::pagesToMove(2), 5);
}

TEST(PaginationWindow, NumberedButtonsStayAroundThePageAndWithinThePages) {
    EXPECT_EQ(pages(Window::numberedRange(1, 20, 3)), QList<qint64>({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(pages(Window::numberedRange(10, 20, 3)), QList<qint64>({7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(pages(Window::numberedRange(20, 20, 3)), QList<qint64>({14, 15, 16, 17, 18, 19, 20}));
    EXPECT_EQ(pages(Window::numberedRange(2, 3, 3)), QList<qint64>({1, 2, 3}));
    EXPECT_EQ(pages(Window::numberedRange(0, 0, 2)), QList<qint64>());
    EXPECT_EQ(Window::nextPage(18, 20, 3), 20);
    EXPECT_EQ(Window::previousPage(3, 3), 1);
    EXPECT_EQ(Window::previousPage(12, 2), 7);
}

TEST(Pagination, ThirtyOneRowsAtFifteenMakeThreePages) {
    KorvoGridStateManager grid(gridColumns(), gridRows(numbered(31)));
    grid.setPageSize(15, false);
    grid.setPage(1);
    EXPECT_EQ(grid.totalPage(), 3);
    EXPECT_EQ(grid.rowList().length(), 15);
    grid.setPage(3);
    EXPECT_EQ(shownNames(grid), "31");

    KorvoGridStateManager empty(gridColumns(), {});
    empty.resetPage();
    EXPECT_EQ(empty.totalPage(), 0);
    EXPECT_EQ(empty.page(), 0);
    EXPECT_TRUE(empty.rowList().isEmpty());
}

TEST(Pagination, SettingThePageSizeAloneKeepsTheShownRows) {
    KorvoGridStateManager grid(gridColumns(), gridRows(numbered(31)));
    grid.setPageSize(15);
    grid.setPage(1);
    grid.setPageSize(10);
    EXPECT_EQ(grid.rowList().length(), 15);
    grid.resetPage();
    EXPECT_EQ(grid.rowList().length(), 10);
}

struct BarCase {
    int width;
    QList<qint64> shown;
};

TEST(PaginationBar, ShowsTheButtonWindowForItsWidthAndMovesPages) {
    KorvoGrid grid(gridColumns(), gridRows(numbered(31)), [] {
        KorvoGrid::Options options;
        options.createFooter = [](KorvoGridStateManager& manager) -> QWidget* {
            manager.setPageSize(15, false);
            return new KorvoPagination(manager);
        };
        return options;
    }());
    grid.resize(800, 500);
    grid.show();
    QCoreApplication::processEvents();
    auto* bar = grid.findChild<KorvoPagination*>();
    ASSERT_TRUE(bar);
    EXPECT_EQ(grid.stateManager().rowList().length(), 15); // page 1 in force
    EXPECT_EQ(bar->totalPage(), 3);
    EXPECT_FALSE(bar->firstButton()->isEnabled());
    EXPECT_FALSE(bar->previousButton()->isEnabled());
    EXPECT_TRUE(bar->nextButton()->isEnabled());

    const auto barWidth = [&](int width) {
        grid.resize(width + 2 * KorvoGrid::FRAME, 500);
        QCoreApplication::processEvents();
        ASSERT_EQ(bar->width(), width);
    };
    for (const BarCase& c : std::vector<BarCase>{{449, {1}}, {649, {1, 2, 3}}, {650, {1, 2, 3}}}) {
        barWidth(c.width);
        EXPECT_EQ(bar->itemSize(), Window::itemSize(c.width)) << c.width;
        EXPECT_EQ(bar->shownPageNumbers(), c.shown) << c.width;
    }

    barWidth(449); // a window of one page, jumps of one
    bar->nextButton()->click();
    EXPECT_EQ(grid.stateManager().page(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->shownPageNumbers(), QList<qint64>({2}));
    bar->lastButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(shownNames(grid.stateManager()), "31");
    EXPECT_FALSE(bar->nextButton()->isEnabled());
    EXPECT_FALSE(bar->lastButton()->isEnabled());
    EXPECT_TRUE(bar->firstButton()->isEnabled());
}

} // namespace
