#include "grid_fixture.h"

#include "grid/korvo_pagination_window.h"
#include "grid/ui/korvo_grid.h"
#include "grid/ui/korvo_pagination.h"
#include "support/manual_timer_source.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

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
    test::ManualTimerSource timers;
    KorvoGrid grid(gridColumns(), gridRows(numbered(31)), [&timers] {
        KorvoGrid::Options options;
        options.createFooter = [&timers](KorvoGridStateManager& manager) -> QWidget* {
            manager.setPageSize(15, false);
            return new KorvoPagination(manager, timers);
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

// What the bar shows, left to right: the text of each shown button, a disabled arrow in
// parentheses, the current page's number (drawn larger) with a star. A button that is not where
// the bar lays it out is named as such: the buttons stand side by side, each as wide as its text
// needs, the row in the middle of the bar. One that overlaps another or lies outside the bar would
// be drawn over it or cut, one left where a number before it stood shows a gap or a number twice.
std::string barReading(const KorvoPagination& bar) {
    QList<const QToolButton*> shown;
    for (const QToolButton* button : bar.findChildren<QToolButton*>())
        if (button->isVisibleTo(&bar))
            shown.append(button);
    std::ranges::sort(shown, {}, [](const QToolButton* b) { return b->geometry().left(); });
    QStringList texts;
    int rightEdge = -1;
    for (const QToolButton* button : shown) {
        QString text = button->text();
        if (!button->isEnabled())
            text = QStringLiteral("(%1)").arg(text);
        if (button->font().pixelSize() == 18 && text.front().isDigit())
            text += u'*';
        const QRect place = button->geometry();
        const bool besideTheLast = rightEdge < 0 || place.left() == rightEdge + 1;
        const int width =
            std::clamp(button->sizeHint().width(), button->minimumWidth(), button->maximumWidth());
        if (!besideTheLast || !bar.rect().contains(place) || place.isEmpty() ||
            place.width() != width)
            text += QStringLiteral("<misplaced>");
        rightEdge = std::max(rightEdge, place.right());
        texts.append(text);
    }
    if (!shown.isEmpty()) {
        const int left = shown.first()->geometry().left();
        if (std::abs(left - (bar.width() - 1 - rightEdge)) > 1)
            texts.append(QStringLiteral("<off-centre>"));
    }
    return texts.join(u' ').toStdString();
}

// A change the page bar takes: the number of pages, the page, or the bar's width; what the bar then
// shows.
struct BarStep {
    enum Kind { Pages, Page, Width } kind;
    qint64 value;
    std::string shown;
};

// A line edit, a grid of 15-row pages with its page bar, and a button, in one window, as the trace
// sheet shows its rows. Tab reaches every control, buttons too, as on the desktops the program
// runs on.
class PagerTest : public ::testing::Test {
protected:
    static constexpr qint64 PAGE_SIZE = 15;

    PagerTest() : _tabFocus(QGuiApplication::styleHints()->tabFocusBehavior()) {
        QGuiApplication::styleHints()->setTabFocusBehavior(Qt::TabFocusAllControls);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        before = new QLineEdit(&window);
        layout->addWidget(before);
        KorvoGrid::Options options;
        options.createFooter = [this](KorvoGridStateManager& manager) -> QWidget* {
            manager.setPageSize(PAGE_SIZE, false);
            return new KorvoPagination(manager, timers);
        };
        grid = new KorvoGrid(gridColumns(), {}, std::move(options), &window);
        layout->addWidget(grid, 1);
        after = new QPushButton(QStringLiteral("after"), &window);
        layout->addWidget(after);
        manager = &grid->stateManager();
        bar = grid->findChild<KorvoPagination*>();
    }
    ~PagerTest() override { QGuiApplication::styleHints()->setTabFocusBehavior(_tabFocus); }

    void show(int barWidth) {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        setBarWidth(barWidth);
    }
    void setBarWidth(int width) {
        window.resize(width + 2 * KorvoGrid::FRAME, 500);
        settle();
        ASSERT_EQ(bar->width(), width);
    }
    void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // The grid comes to hold `value` pages (Pages) or goes to page `value` (Page); the bar settles.
    void takeStep(BarStep::Kind kind, qint64 value) {
        if (kind == BarStep::Pages)
            holdPages(value);
        else
            manager->setPage(value);
        settle();
    }
    // Rows come or go, in one change of the grid, so that it holds `total` pages.
    void holdPages(qint64 total) {
        const qint64 rows = total * PAGE_SIZE;
        const qint64 held = manager->rowList().originalLength();
        if (rows < held)
            manager->removeAllRows(false);
        if (rows == 0)
            return manager->resetPage(); // to page 0 of 0
        QStringList names;
        for (qint64 i = manager->rowList().originalLength(); i < rows; ++i)
            names.append(QString::number(i));
        manager->appendRows(gridRows(names));
    }
    QToolButton* numberButton(qint64 number) const {
        for (QToolButton* button : bar->findChildren<QToolButton*>())
            if (button->isVisibleTo(bar) && button->text() == QString::number(number))
                return button;
        return nullptr;
    }
    // Where the focus is: a button of the bar by its text, the bar itself, or another control.
    std::string focusPlace() const {
        QWidget* focused = QApplication::focusWidget();
        if (focused == bar)
            return "the bar";
        if (auto* button = qobject_cast<QToolButton*>(focused); button && button->parent() == bar)
            return button->text().toStdString();
        return focused ? std::string("outside the bar: ") + focused->metaObject()->className()
                       : "nowhere";
    }

    test::ManualTimerSource timers;
    QWidget window;
    QLineEdit* before = nullptr;
    KorvoGrid* grid = nullptr;
    QPushButton* after = nullptr;
    KorvoGridStateManager* manager = nullptr;
    KorvoPagination* bar = nullptr;

private:
    Qt::TabFocusBehavior _tabFocus;
};

// Records what the bar shows each time it has taken a change of the grid, and each time one of
// its buttons is painted. Once the bar has taken a change the witness draws it at once, as the
// window may draw a frame before it comes to the requests the change has posted (a layout's
// among them): what that frame shows is recorded too.
class BarWitness : public QObject {
public:
    BarWitness(KorvoGridStateManager& manager, KorvoPagination& bar) : _bar(bar) {
        // Connected after the bar's own listener: runs once the bar has taken the change.
        connect(&manager, &KorvoChangeNotifier::notifierEvent, this, [this] {
            seen.push_back(barReading(_bar));
            _bar.repaint();
        });
        qApp->installEventFilter(this);
    }
    ~BarWitness() override { qApp->removeEventFilter(this); }

    std::vector<std::string> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->parent() == &_bar)
            seen.push_back(barReading(_bar));
        return false;
    }

private:
    KorvoPagination& _bar;
};

// Each change of the number of pages, of the page or of the width, one at a time: the bar shows
// the window of numbers that the rules give (worked out by hand below), and shows nothing else
// in between, neither while it takes the change nor when it is painted. Its buttons stay the same
// widgets throughout.
//
// itemSize = (width - 350) / 100, 0 to 3; the numbers shown are start + 1 to end, with
// start = page - itemSize - 1, lowered by page + itemSize - totalPage when that is positive, at
// least 0; end = page + itemSize when page - itemSize - 1 >= 0, else 2 itemSize + 1, at most
// totalPage. First and previous are enabled above page 1, next and last below totalPage.
TEST_F(PagerTest, EveryChangeShowsTheWindowOfPagesTheRulesGiveAndNothingBetween) {
    show(700); // itemSize 3
    ASSERT_EQ(bar->itemSize(), 3);
    EXPECT_EQ(barReading(*bar), "(«) (‹) (›) (»)");
    QList<QPointer<QToolButton>> buttons;
    for (QToolButton* button : bar->findChildren<QToolButton*>())
        buttons.append(button);

    using enum BarStep::Kind;
    const std::vector<BarStep> steps{
        // itemSize 3: windows of up to 7
        {Pages, 1, "(«) (‹) 1* (›) (»)"},
        {Pages, 5, "(«) (‹) 1* 2 3 4 5 › »"},
        {Pages, 8, "(«) (‹) 1* 2 3 4 5 6 7 › »"},
        {Page, 8, "« ‹ 2 3 4 5 6 7 8* (›) (»)"},         // start 4 - 3
        {Pages, 9, "« ‹ 3 4 5 6 7 8* 9 › »"},            // start 4 - 2
        {Pages, 20, "« ‹ 5 6 7 8* 9 10 11 › »"},         // start 4
        {Page, 10, "« ‹ 7 8 9 10* 11 12 13 › »"},        // start 6, end 13
        {Page, 20, "« ‹ 14 15 16 17 18 19 20* (›) (»)"}, // start 16 - 3
        {Page, 4, "« ‹ 1 2 3 4* 5 6 7 › »"},             // start 0, end 7
        {Page, 5, "« ‹ 2 3 4 5* 6 7 8 › »"},             // start 1, end 8
        {Pages, 0, "(«) (‹) (›) (»)"},                   // page 0 of 0
        // itemSize 1: windows of up to 3
        {Width, 500, "(«) (‹) (›) (»)"},
        {Pages, 20, "(«) (‹) 1* 2 3 › »"},   // page 1; end 3
        {Page, 10, "« ‹ 9 10* 11 › »"},      // start 8, end 11
        {Page, 20, "« ‹ 18 19 20* (›) (»)"}, // start 18 - 1
        // itemSize 0: the page alone
        {Width, 400, "« ‹ 20* (›) (»)"},
        {Page, 10, "« ‹ 10* › »"},
        {Pages, 3, "« ‹ 3* (›) (»)"}, // page 10 of 3 becomes 3
        // itemSize 2: windows of up to 5
        {Width, 600, "« ‹ 1 2 3* (›) (»)"}, // start 0 - 2 -> 0, end 5 -> 3
        {Page, 2, "« ‹ 1 2* 3 › »"},        // end 5 -> 3
    };
    for (const BarStep& step : steps) {
        SCOPED_TRACE(QStringLiteral("%1 %2")
                         .arg(step.kind == Pages  ? "pages"
                              : step.kind == Page ? "page"
                                                  : "width")
                         .arg(step.value)
                         .toStdString());
        if (step.kind == Width) {
            setBarWidth(int(step.value));
            EXPECT_EQ(barReading(*bar), step.shown);
            continue;
        }
        BarWitness witness(*manager, *bar);
        takeStep(step.kind, step.value);
        EXPECT_EQ(barReading(*bar), step.shown);
        ASSERT_FALSE(witness.seen.empty());
        for (const std::string& seen : witness.seen)
            EXPECT_EQ(seen, step.shown) << "drawn or taken on the way";
        QList<QPointer<QToolButton>> now;
        for (QToolButton* button : bar->findChildren<QToolButton*>())
            now.append(button);
        EXPECT_EQ(now, buttons) << "the bar's buttons are the ones it was made with";
    }
}

// Shift+Tab from the control after the grid reaches the page buttons; while rows stream in, the
// number of pages grows with every batch: the focused page button keeps the focus.
TEST_F(PagerTest, AFocusedPageButtonKeepsTheFocusWhileRowsStreamIn) {
    show(700);
    holdPages(5);
    settle();
    after->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(after, Qt::Key_Backtab);
    EXPECT_EQ(focusPlace(), "»");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(focusPlace(), "›");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(focusPlace(), "5");
    const QPointer<QWidget> five = QApplication::focusWidget();

    QStringList names;
    for (int batch = 0; batch < 60; ++batch) {
        names.clear();
        for (int i = 0; i < 4; ++i)
            names.append(QStringLiteral("n"));
        manager->appendRows(gridRows(names));
        settle();
        ASSERT_EQ(focusPlace(), "5")
            << "after batch " << batch << ", " << bar->totalPage() << " pages";
        ASSERT_EQ(QApplication::focusWidget(), five.data());
    }
    EXPECT_EQ(bar->totalPage(), 21); // (75 + 240) / 15

    // A refresh of the trace with fewer rows, then more again: page 5 is gone for a moment, and
    // the focus stays on it.
    holdPages(3);
    settle();
    EXPECT_EQ(focusPlace(), "5");
    holdPages(6);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), five.data());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(manager->page(), 5);
}

// Page 5 of 6 has the focus when a refresh of the trace takes the pages down to 3 for a moment: the
// bar stays as it was drawn with the focus on "5", and takes the pages as they are once 5 is back
// within the hold. No focus moves meanwhile, so a screen reader reads none, and Shift+Tab in that
// moment goes on from "5" to "4", "3" and "2", where the user sees them. A number gone for the
// whole hold hands the focus to the current page's button when the hold ends, not before, and
// takes it back once it is there again.
TEST_F(PagerTest, AFocusedNumberGoneForAMomentKeepsTheFocusAndShiftTabGoesOnFromIt) {
    using namespace std::chrono_literals;
    constexpr auto hold = KorvoPagination::FOCUSED_NUMBER_HOLD;
    show(700);
    holdPages(6);
    settle();
    numberButton(5)->setFocus(Qt::BacktabFocusReason);
    ASSERT_EQ(focusPlace(), "5");
    const std::string sixPages = "(«) (‹) 1* 2 3 4 5 6 › »";
    ASSERT_EQ(barReading(*bar), sixPages);
    QSignalSpy focusMoves(qApp, &QApplication::focusChanged);

    holdPages(3);
    settle();
    EXPECT_EQ(focusPlace(), "5");
    EXPECT_EQ(barReading(*bar), sixPages) << "held as drawn";
    timers.advance(hold - 1ms);
    EXPECT_EQ(focusPlace(), "5");
    holdPages(6);
    settle();
    EXPECT_EQ(barReading(*bar), sixPages);
    timers.advance(2 * hold);
    EXPECT_EQ(focusPlace(), "5");
    EXPECT_EQ(focusMoves.count(), 0) << "the focus moved away and back";

    holdPages(3);
    settle();
    for (const std::string expected : {"4", "3", "2"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        settle();
        EXPECT_EQ(focusPlace(), expected);
    }
    timers.advance(hold);
    EXPECT_EQ(barReading(*bar), "(«) (‹) 1* 2 3 › »") << "the pages as they are once the hold ends";
    EXPECT_EQ(focusPlace(), "2");

    holdPages(1);
    settle();
    EXPECT_EQ(barReading(*bar), "(«) (‹) 1* 2 3 › »");
    timers.advance(hold - 1ms);
    EXPECT_EQ(focusPlace(), "2");
    timers.advance(1ms);
    EXPECT_EQ(barReading(*bar), "(«) (‹) 1* (›) (»)");
    EXPECT_EQ(focusPlace(), "1") << "the current page's button holds the focus";
    holdPages(4);
    settle();
    EXPECT_EQ(focusPlace(), "2");
}

// The window of numbers moves under the focused button: the focus stays on the page number it
// was on, wherever that number now stands. While the number is out of the window the current
// page's button holds the focus, and hands it back once the number is there again. The focus
// never leaves the bar.
TEST_F(PagerTest, TheFocusStaysOnItsPageNumberAndFollowsTheCurrentPageWhenItLeaves) {
    show(700);
    holdPages(8);
    manager->setPage(8); // 2 to 8
    settle();
    numberButton(7)->setFocus(Qt::BacktabFocusReason);
    ASSERT_EQ(focusPlace(), "7");

    struct Step {
        BarStep::Kind kind;
        qint64 value;
        std::string shown;
        std::string focus;
    };
    using enum BarStep::Kind;
    for (const Step& step : std::vector<Step>{
             {Pages, 9, "« ‹ 3 4 5 6 7 8* 9 › »", "7"},
             {Pages, 12, "« ‹ 5 6 7 8* 9 10 11 › »", "7"},
             {Page, 1, "(«) (‹) 1* 2 3 4 5 6 7 › »", "7"},
             {Page, 12, "« ‹ 6 7 8 9 10 11 12* (›) (»)", "7"},
             {Pages, 20, "« ‹ 9 10 11 12* 13 14 15 › »", "12"}, // 7 has left
             {Page, 8, "« ‹ 5 6 7 8* 9 10 11 › »", "7"},        // and is back
             {Page, 20, "« ‹ 14 15 16 17 18 19 20* (›) (»)", "20"},
             {Pages, 0, "(«) (‹) (›) (»)", "the bar"},
             {Pages, 2, "(«) (‹) 1* 2 › »", "1"},
             {Pages, 8, "(«) (‹) 1* 2 3 4 5 6 7 › »", "7"},
         }) {
        SCOPED_TRACE(QStringLiteral("%1 %2")
                         .arg(step.kind == Pages ? "pages" : "page")
                         .arg(step.value)
                         .toStdString());
        takeStep(step.kind, step.value);
        EXPECT_EQ(barReading(*bar), step.shown);
        EXPECT_EQ(focusPlace(), step.focus);
    }
    // Tab goes on from where the focus stands.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focusPlace(), "›");
}

// The current page's button holds the focus for page 7, out of the window, when the user turns to
// another window and back: the focus that comes back with the window is not the user's choice, and
// page 7 takes the focus back once it is in the window again.
TEST_F(PagerTest, TheFocusThatComesBackWithTheWindowLeavesTheUsersPageAsItWas) {
    show(700);
    holdPages(12);
    manager->setPage(12); // 6 to 12
    settle();
    numberButton(7)->setFocus(Qt::BacktabFocusReason);
    holdPages(20); // 9 to 15
    settle();
    ASSERT_EQ(focusPlace(), "12");

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(focusPlace(), "12");

    manager->setPage(8); // 5 to 11
    settle();
    EXPECT_EQ(focusPlace(), "7");
}

// Space on a focused arrow moves the page; the arrow disabled by it hands the focus to the
// current page's button, not to the next control of the window, and takes it back once it is
// enabled again, unless the user has moved it meanwhile.
TEST_F(PagerTest, AFocusedArrowThatBecomesDisabledHandsTheFocusToTheCurrentPage) {
    show(700);
    holdPages(12);
    settle();
    bar->lastButton()->setFocus(Qt::BacktabFocusReason);
    QTest::keyClick(bar->lastButton(), Qt::Key_Space);
    settle();
    EXPECT_EQ(manager->page(), 12);
    EXPECT_EQ(focusPlace(), "12");
    // More pages stream in: the arrow is enabled again and takes the focus back.
    holdPages(14);
    settle();
    EXPECT_EQ(focusPlace(), "»");

    bar->firstButton()->setFocus(Qt::BacktabFocusReason);
    QTest::keyClick(bar->firstButton(), Qt::Key_Space);
    settle();
    EXPECT_EQ(manager->page(), 1);
    EXPECT_EQ(focusPlace(), "1");
    // The user moves the focus on: it stays where the user put it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focusPlace(), "2");
    manager->setPage(2);
    settle();
    EXPECT_EQ(focusPlace(), "2");

    // An arrow that stays enabled keeps the focus.
    bar->nextButton()->setFocus(Qt::BacktabFocusReason);
    QTest::keyClick(bar->nextButton(), Qt::Key_Space);
    settle();
    EXPECT_EQ(manager->page(), 9); // 2 + 7
    EXPECT_EQ(focusPlace(), "›");
}

} // namespace
