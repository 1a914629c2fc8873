/*
 * Drives a grid in a real, exposed window with synthesized mouse and key events and checks what
 * happens to its columns, filters and focus. Tests first build the grid, then aim at rectangles
 * the grid reports for its titles and icons, and read the result from its state manager. Menus and
 * filter popups are replaced by callbacks that record each request in the fixture and answer at
 * once from it. Time passes for the grid's timers only when a test advances the manual source, so
 * debounce and key throttle can be checked to the millisecond. The Set columns popup is the
 * exception: it is the grid's own window and is searched for among its children.
 */
#include "grid_fixture.h"

#include "grid/korvo_grid_event.h"
#include "grid/ui/korvo_column_filter.h"
#include "grid/ui/korvo_column_filter_row.h"
#include "grid/ui/korvo_grid.h"
#include "grid/ui/korvo_grid_popup.h"
#include "support/control_contrast.h"
#include "support/keyboard_reach.h"
#include "support/manual_timer_source.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::testing;
using namespace std::chrono_literals;

namespace {

// The grid reports its rectangles in fractions of a pixel while QTest takes whole ones; toPoint
// rounds to the nearest.
QPoint point(QPointF p) {
    return p.toPoint();
}

// A shown grid of the fixture's three columns and rows, with its menu, popup and timers in the
// test's hands.
class TitleFilterTest : public ::testing::Test {
protected:
    // Runs adjust on the columns before they are moved into the grid, so switches set there are in
    // force from the first layout. A failed ASSERT inside returns from build only, not from the
    // test that called it. A second call replaces the grid but keeps the menus and popups recorded
    // so far.
    void build(KorvoGridStateManager::Rows rows = gridRows({"abc", "abd", "x"}),
               std::function<void(KorvoGridStateManager::Columns&)> adjust = {}) {
        KorvoGridStateManager::Columns columns = gridColumns();
        if (adjust)
            adjust(columns);
        KorvoGrid::Options options;
        options.timers = &timers;
        // Stands in for a modal menu: it records the request and returns menuChoice immediately,
        // so the chosen action is carried out within the click that asked for it. A test therefore
        // sets menuChoice before it clicks; an empty one means nothing was chosen.
        options.showColumnMenu = [this](QPoint at,
                                        const std::vector<KorvoColumnMenuEntry>& entries) {
            menus.push_back(entries);
            menuPoints.push_back(at);
            return menuChoice;
        };
        // Copies onClosed, because the reference is only good for the duration of this call and a
        // test runs the callback later to play the closing of the popup.
        options.showFilterPopup = [this](KorvoColumn* c, const std::function<void()>& onClosed) {
            popups.push_back(c);
            popupClosed = onClosed;
        };
        grid = std::make_unique<KorvoGrid>(std::move(columns), std::move(rows), options);
        grid->resize(700, 400);
        grid->show();
        // Focus and key tests need a window that is really on screen and active; the events
        // processed afterwards deliver pending activation and layout before any rectangle is read.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        QApplication::setActiveWindow(grid.get());
        QCoreApplication::processEvents();
    }
    KorvoGridStateManager& manager() { return grid->stateManager(); }
    // Finds the column by its field name in the current grid on each call, so it keeps working
    // after the grid has been rebuilt.
    KorvoColumnFilter* field(const QString& f) {
        return grid->columnFilterRow().fieldOf(column(manager(), f));
    }
    // The events are processed so that the fields are laid out and visible before a test gives
    // them the focus.
    void showFilterRow() {
        manager().setShowColumnFilter(true);
        QCoreApplication::processEvents();
    }

    // Declared before grid, and so destroyed after it: the grid holds a pointer to this source
    // through its options.
    test::ManualTimerSource timers;
    std::unique_ptr<KorvoGrid> grid;
    std::vector<std::vector<KorvoColumnMenuEntry>> menus;
    std::vector<QPoint> menuPoints;
    // Stays in force for later menus until a test changes it.
    std::optional<KorvoGridColumnMenuItem> menuChoice;
    std::vector<KorvoColumn*> popups;
    // Empty until a popup has been requested, hence the ASSERT before it is called.
    std::function<void()> popupClosed;
};

// The columns start as name, dlc, data. The tap leaves name ascending, which gives the drag
// something to disturb: were the release also taken as a tap, the sort would move on from
// ascending.
TEST_F(TitleFilterTest, ATapOnATitleSortsAndDraggingItOntoAnotherMovesIt) {
    build();
    KorvoColumn* name = column(manager(), "name");
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, point(grid->titleRect(name).center()));
    EXPECT_EQ(name->sort, KorvoColumnSort::ascending);

    const QPoint from = point(grid->titleRect(name).center());
    const QPoint to = point(grid->titleRect(column(manager(), "data")).center());
    // The drag asks for edge scrolling through the grid's events, not the view directly.
    int edgeUpdates = 0;
    // Other events pass through the same manager, so the cast picks out scroll updates and the
    // direction check keeps the horizontal ones.
    grid->eventManager().listener([&](const KorvoGridEvent& event) {
        const auto* update = dynamic_cast<const KorvoGridScrollUpdateEvent*>(&event);
        if (update && update->scrollDirection == KorvoGridScrollUpdateDirection::horizontal)
            ++edgeUpdates;
    });
    // The first move starts the drag away from the press point and the second reaches the target
    // title. Two moves are expected to give two edge updates, and dropping name on data, the last
    // column, leaves the order dlc, data, name.
    QTest::mousePress(grid.get(), Qt::LeftButton, {}, from);
    QTest::mouseMove(grid.get(), from + QPoint(20, 0));
    QTest::mouseMove(grid.get(), to);
    QTest::mouseRelease(grid.get(), Qt::LeftButton, {}, to);
    EXPECT_EQ(edgeUpdates, 2);
    EXPECT_EQ(manager().columns().back(), name);
    EXPECT_EQ(name->sort, KorvoColumnSort::ascending); // a drag is no tap
}

// One icon serves two gestures, told apart by whether the pointer moves between press and release.
TEST_F(TitleFilterTest, TheEdgeIconOpensTheMenuOnAStillPressAndResizesOnADrag) {
    build();
    KorvoColumn* name = column(manager(), "name");
    const QPoint edge = point(grid->edgeIconRect(name).center());
    menuChoice = KorvoGridColumnMenuItem::hideColumn;
    QTest::mousePress(grid.get(), Qt::LeftButton, {}, edge);
    QTest::mouseRelease(grid.get(), Qt::LeftButton, {}, edge);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].front().item, KorvoGridColumnMenuItem::freezeToStart);
    EXPECT_TRUE(name->hide);

    // Choosing hideColumn has just removed name from view, which shifts the remaining titles, so
    // the position of dlc's icon has to be read now and not at the start of the test.
    KorvoColumn* dlc = column(manager(), "dlc");
    const double width = dlc->width;
    const QPoint dlcEdge = point(grid->edgeIconRect(dlc).center());
    QTest::mousePress(grid.get(), Qt::LeftButton, {}, dlcEdge);
    QTest::mouseMove(grid.get(), dlcEdge + QPoint(30, 0));
    QTest::mouseRelease(grid.get(), Qt::LeftButton, {}, dlcEdge + QPoint(30, 0));
    EXPECT_EQ(dlc->width, width + 30);
    EXPECT_EQ(menus.size(), 1u); // no menu after a resize
}

// The keyboard does to the current cell's column what the pointer does to its title: Control +
// Shift + Left or Right moves it a place (the current cell with it, no move past either end),
// Alt + Left or Right narrows or widens it by a step, Alt + Down opens its menu under its title.
// An open editor keeps these keys.
TEST_F(TitleFilterTest, TheKeysMoveResizeAndOpenTheMenuOfTheCurrentColumn) {
    build();
    grid->setFocus(Qt::TabFocusReason);
    KorvoColumn* dlc = column(manager(), "dlc");
    manager().setCurrentCell(manager().rowList()[1]->cell("dlc"), 1);
    // Goes through manager() at each call instead of holding a column list, so it reports the
    // order at that moment, also for the second grid built below.
    const auto order = [this] {
        QStringList fields;
        for (const KorvoColumn* c : manager().columns())
            fields.append(c->field);
        return fields.join(',');
    };
    // Sends the key to whichever widget has the focus, as a keyboard would: the grid at first, the
    // text editor once a cell is being edited. Moving keys are throttled, so the clock goes on 2
    // ms after each or the next one could be dropped.
    const auto press = [this](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        timers.advance(2ms);
        QCoreApplication::processEvents();
    };
    const Qt::KeyboardModifiers move = Qt::ControlModifier | Qt::ShiftModifier;
    struct Step {
        Qt::Key key;
        const char* order;
    };
    // From name,dlc,data the first Right puts dlc last and the second finds no place to go. Two
    // Lefts take it to the front and the third is refused there. After each step the current cell
    // must still be in dlc on row 1, since it travels with its column.
    for (const Step& step :
         {Step{Qt::Key_Right, "name,data,dlc"}, Step{Qt::Key_Right, "name,data,dlc"},
          Step{Qt::Key_Left, "name,dlc,data"}, Step{Qt::Key_Left, "dlc,name,data"},
          Step{Qt::Key_Left, "dlc,name,data"}}) {
        press(step.key, move);
        EXPECT_EQ(order(), QLatin1String(step.order));
        EXPECT_EQ(manager().currentColumn(), dlc);
        EXPECT_EQ(manager().currentRowIdx(), 1);
    }

    // One step wider, then two steps narrower, ends one step below the starting width, so both
    // directions are checked against the same base.
    const double width = dlc->width;
    press(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(dlc->width, width + KorvoGrid::KEY_RESIZE_STEP);
    press(Qt::Key_Left, Qt::AltModifier);
    press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(dlc->width, width - KorvoGrid::KEY_RESIZE_STEP);

    // The first grid goes away here together with the columns it was given, so dlc must not be
    // used from this point on; data and name are looked up in the new grid. The menu record is
    // cleared too, because the count below expects a single menu.
    grid.reset();
    menus.clear();
    menuChoice = KorvoGridColumnMenuItem::hideColumn;
    build();
    grid->setFocus(Qt::TabFocusReason);
    KorvoColumn* data = column(manager(), "data");
    manager().setCurrentCell(manager().rowList()[0]->cell("data"), 0);
    // Taken before the key is pressed, since the menu's answer hides data and its title is then
    // gone. It is in screen coordinates, as is the point handed to showColumnMenu.
    const QPoint underTitle = grid->mapToGlobal(grid->titleRect(data).bottomLeft()).toPoint();
    press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menuPoints[0], underTitle);
    EXPECT_EQ(menus[0].front().item, KorvoGridColumnMenuItem::freezeToStart);
    EXPECT_TRUE(data->hide);

    // In an open editor the keys stay with the text.
    KorvoColumn* name = column(manager(), "name");
    manager().setCurrentCell(manager().rowList()[0]->cell("name"), 0);
    press(Qt::Key_F2, {});
    ASSERT_TRUE(manager().isEditing());
    // Compared with a snapshot and not with a fixed text, since data has been hidden in the
    // meantime. The count of one menu below is still the one opened by Alt + Down before editing.
    const QString before = order();
    const double nameWidth = name->width;
    press(Qt::Key_Right, move);
    press(Qt::Key_Right, Qt::AltModifier);
    press(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(order(), before);
    EXPECT_EQ(name->width, nameWidth);
    EXPECT_EQ(menus.size(), 1u);
}

// In the list of "Set columns" Space ticks or clears the current row's box and Control + Space
// every row's, as a press on a box or on the title's box; in a column without boxes Space is a
// character that starts editing, as before.
TEST_F(TitleFilterTest, SpaceTicksTheBoxesOfTheSetColumnsList) {
    build();
    KorvoColumn* name = column(manager(), "name");
    KorvoColumn* dlc = column(manager(), "dlc");
    menuChoice = KorvoGridColumnMenuItem::setColumns;
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, point(grid->edgeIconRect(name).center()));
    // The popup is a child of the grid, opened by the setColumns choice within the click above, so
    // it can be looked up straight away but must be exposed before it gets keys.
    auto* popup = grid->findChild<KorvoGridPopup*>();
    ASSERT_TRUE(popup);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    EXPECT_EQ(test::keyboardReachProblems(popup), QStringList());
    KorvoGrid& list = popup->grid();
    KorvoGridStateManager& rows = list.stateManager();
    // The list has its own grid and state manager, so its current cell is independent of the one
    // in the grid under test. Its row 1 stands for dlc, the second column.
    list.setFocus(Qt::TabFocusReason);
    rows.setCurrentCell(rows.rowList()[1]->cell("title"), 1);
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_TRUE(dlc->hide);
    EXPECT_FALSE(rows.rowList()[1]->checked());
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_FALSE(dlc->hide);
    // Both outcomes of the all-rows key are covered: with every box ticked it clears them but
    // leaves the first column, name, shown, so that the grid is not left without columns; from
    // that mixed state the next press ticks them all again.
    QTest::keyClick(&list, Qt::Key_Space, Qt::ControlModifier); // all ticked: all cleared but one
    EXPECT_FALSE(name->hide);
    EXPECT_TRUE(dlc->hide);
    QTest::keyClick(&list, Qt::Key_Space, Qt::ControlModifier); // mixed: all ticked
    EXPECT_FALSE(dlc->hide);
    EXPECT_FALSE(rows.isEditing());
    // The popup is closed first so that the focus can go back to the main grid for the contrast
    // case, a Space in the data column, which has no boxes.
    popup->reject();

    grid->setFocus(Qt::TabFocusReason);
    manager().setCurrentCell(manager().rowList()[0]->cell("data"), 0);
    QTest::keyClick(grid.get(), Qt::Key_Space);
    timers.advance(2ms);
    EXPECT_TRUE(manager().isEditing());
}

TEST_F(TitleFilterTest, SetColumnsListsEveryColumnAndItsTicksHideAndShowThem) {
    build();
    KorvoColumn* name = column(manager(), "name");
    KorvoColumn* dlc = column(manager(), "dlc");
    // Hidden before the list opens, to show that the list is made from all columns and not from
    // the visible ones alone.
    manager().hideColumn(dlc, true);
    menuChoice = KorvoGridColumnMenuItem::setColumns;
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, point(grid->edgeIconRect(name).center()));
    auto* popup = grid->findChild<KorvoGridPopup*>();
    ASSERT_TRUE(popup);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    KorvoGridStateManager& list = popup->grid().stateManager();
    ASSERT_EQ(list.rowList().length(), 3);
    const QStringList titles{list.rowList()[0]->cell("title")->value().toString(),
                             list.rowList()[1]->cell("title")->value().toString(),
                             list.rowList()[2]->cell("title")->value().toString()};
    EXPECT_EQ(titles, (QStringList{"Name", "DL :", "Data"}));
    EXPECT_TRUE(list.rowList()[0]->checked());
    EXPECT_FALSE(list.rowList()[1]->checked()); // hidden columns are listed unticked
    // Once loaded (after its first frame) the list selects nothing.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return list.selectingMode() == KorvoGridSelectingMode::none; }, 1000));

    // Aims at the middle of the box, which starts 10 pixels inside the first cell of the row. The
    // cell's rectangle is asked for at each call, so the same helper works for any row.
    const auto tick = [&](qint64 rowIdx) {
        const QRectF cell = popup->grid().cellRect(rowIdx, list.columnList()[0]);
        QTest::mouseClick(
            &popup->grid(), Qt::LeftButton, {},
            QPoint(int(cell.left() + 10 + KorvoGrid::CHECKBOX_SIZE / 2), int(cell.center().y())));
    };
    tick(0);
    EXPECT_TRUE(name->hide);
    tick(1);
    EXPECT_FALSE(dlc->hide);

    // The all-rows box: mixed shows every column; all unticked keeps the first column shown.
    KorvoColumn* data = column(manager(), "data");
    // The title's box sits at the same 10 pixel inset as those in the rows, counted from the
    // grid's frame. After tick(0) and tick(1) name is hidden while dlc and data are shown, which
    // is the mixed state the first click starts from.
    const QPoint allBox(int(KorvoGrid::FRAME + 10 + KorvoGrid::CHECKBOX_SIZE / 2),
                        KorvoGrid::FRAME + 22);
    QTest::mouseClick(&popup->grid(), Qt::LeftButton, {}, allBox);
    EXPECT_FALSE(name->hide);
    QTest::mouseClick(&popup->grid(), Qt::LeftButton, {}, allBox);
    EXPECT_FALSE(name->hide);
    EXPECT_TRUE(dlc->hide);
    EXPECT_TRUE(data->hide);
    EXPECT_TRUE(list.rowList()[0]->checked());
    EXPECT_FALSE(list.rowList()[1]->checked());
    // Unticking the one column left shown keeps it, ticked.
    tick(0);
    EXPECT_FALSE(name->hide);
    EXPECT_TRUE(list.rowList()[0]->checked());
    popup->close();
}

TEST_F(TitleFilterTest, AutoFitSizesTheColumnToItsWidestText) {
    // Sixty W in the middle row make its text wider than the default width, and show that the rows
    // are measured, not just the first one or the title.
    build(gridRows({"a", QString(60, u'W'), "b"}));
    KorvoColumn* name = column(manager(), "name");
    menuChoice = KorvoGridColumnMenuItem::autoFit;
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, point(grid->edgeIconRect(name).center()));
    EXPECT_GT(name->width, KorvoColumn::DEFAULT_WIDTH);
    // The next title must begin exactly where the widened one ends, which proves that the layout
    // was redone along with the width.
    EXPECT_EQ(grid->titleRect(column(manager(), "dlc")).left(), grid->titleRect(name).right());

    // A grid that is not shown and has default options can be fitted too, by a direct call. Here
    // the text is a single letter, so the title decides the width, bounded below by minWidth.
    KorvoGrid small(gridColumns(), gridRows({"a"}), {});
    KorvoColumn* tiny = small.stateManager().columnList()[0];
    small.autoFitColumn(tiny);
    EXPECT_LT(tiny->width, KorvoColumn::DEFAULT_WIDTH); // narrowed to its title
    EXPECT_GE(tiny->width, tiny->minWidth());
}

TEST_F(TitleFilterTest, EdgeIconFollowsTheColumnsSwitches) {
    build(gridRows({"a"}), [](KorvoGridStateManager::Columns& columns) {
        columns[0]->enableContextMenu = false;  // name: resizing only
        columns[1]->enableDropToResize = false; // dlc: menu only
        columns[2]->enableContextMenu = false;  // data: neither
        columns[2]->enableDropToResize = false;
    });
    // dlc has its menu but no resizing, so a 30 pixel drag must change nothing; it must not fall
    // back to opening the menu either, as that takes a still press.
    KorvoColumn* dlc = column(manager(), "dlc");
    const double width = dlc->width;
    const QPoint edge = point(grid->edgeIconRect(dlc).center());
    QTest::mousePress(grid.get(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(grid.get(), edge + QPoint(30, 0));
    QTest::mouseRelease(grid.get(), Qt::LeftButton, {}, edge + QPoint(30, 0));
    EXPECT_EQ(dlc->width, width);
    EXPECT_TRUE(menus.empty());

    // With menu and resizing both off there is no edge icon and its rectangle is empty. Sorting
    // brings the icon back to show the direction, but a click on it has nothing to do, and must
    // not reach the title below, which would change the sort.
    KorvoColumn* data = column(manager(), "data");
    EXPECT_TRUE(grid->edgeIconRect(data).isEmpty());
    manager().sortAscending(data);
    QCoreApplication::processEvents();
    const QRectF icon = grid->edgeIconRect(data);
    ASSERT_FALSE(icon.isEmpty());
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, point(icon.center()));
    EXPECT_TRUE(menus.empty());
    EXPECT_EQ(data->sort, KorvoColumnSort::ascending); // ignored, not toggled
}

// The popup can be reached in two ways, by the icon of a filtered title and by the setFilter entry
// of any column's menu. Both must pass the column that was clicked.
TEST_F(TitleFilterTest, AFilteredTitleShowsTheFilterIconThatOpensThePopup) {
    build();
    KorvoColumn* name = column(manager(), "name");
    manager().changeColumnFilter(name, KorvoFilterTypes::contains(), "ab");
    QCoreApplication::processEvents();
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, point(grid->filterIconRect(name).center()));
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], name);
    // The filter icon lies within the title, so this makes sure that its click is not also taken
    // as a tap that sorts.
    EXPECT_EQ(name->sort, KorvoColumnSort::none);

    menuChoice = KorvoGridColumnMenuItem::setFilter;
    const QPoint edge = point(grid->edgeIconRect(column(manager(), "data")).center());
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, edge);
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(popups[1], column(manager(), "data"));
}

// The keys fall at 0, 200 and 400 ms and each restarts the wait. At 699 ms there is still no
// filter, at 700 ms there is one with the whole text "abd".
TEST_F(TitleFilterTest, TypingFiltersOnceThreeHundredMillisecondsAfterTheLastKey) {
    build();
    showFilterRow();
    KorvoColumnFilter* name = field("name");
    ASSERT_TRUE(name && name->isVisible());
    EXPECT_EQ(name->placeholderText(), "Contains");
    name->setFocus();
    QTest::keyClicks(name, "a");
    timers.advance(200ms);
    QTest::keyClicks(name, "b");
    timers.advance(200ms);
    QTest::keyClicks(name, "d");
    timers.advance(299ms);
    EXPECT_FALSE(manager().hasFilter());
    timers.advance(1ms);
    ASSERT_EQ(manager().filterRows().size(), 1u);
    EXPECT_EQ(manager().filterRows()[0].value, "abd");
    EXPECT_EQ(shownNames(manager()), "abd");
    // Nothing left pending means that the waits begun by "a" and "b" were dropped when the next
    // key came and will not filter again later.
    EXPECT_EQ(timers.pendingCount(), 0u);

    QTest::keyClick(name, Qt::Key_Backspace);
    QTest::keyClick(name, Qt::Key_Backspace);
    QTest::keyClick(name, Qt::Key_Backspace);
    timers.advance(300ms);
    EXPECT_FALSE(manager().hasFilter()); // cleared text removes the column's filter
}

TEST_F(TitleFilterTest, FieldsAreDisabledWhenOneFieldCannotTellTheFilter) {
    build(gridRows({"abc", "x"}), [](KorvoGridStateManager::Columns& columns) {
        columns[1]->enableFilterMenuItem = false;
    });
    showFilterRow();
    EXPECT_FALSE(field("dlc")->isEnabled());
    EXPECT_TRUE(field("dlc")->placeholderText().isEmpty());

    // Two conditions on name cannot be shown in one field: it displays the first, "a", and is
    // disabled so that typing cannot replace both. data has no condition and stays usable.
    manager().setFilterWithFilterRows(
        {FilterHelper::createFilterRow("name", KorvoFilterTypes::contains(), "a"),
         FilterHelper::createFilterRow("name", KorvoFilterTypes::contains(), "b")});
    QCoreApplication::processEvents();
    EXPECT_FALSE(field("name")->isEnabled());
    EXPECT_EQ(field("name")->text(), "a");
    EXPECT_TRUE(field("data")->isEnabled());

    // Replaces the previous conditions, which is why name's text is empty afterwards. A condition
    // on all columns belongs to no single field and disables data as well, although its own text
    // "z" is still shown.
    manager().setFilterWithFilterRows(
        {FilterHelper::createFilterRow(QString::fromLatin1(KorvoFilterRow::ALL_COLUMNS),
                                       KorvoFilterTypes::contains(), "q"),
         FilterHelper::createFilterRow("data", KorvoFilterTypes::contains(), "z")});
    QCoreApplication::processEvents();
    EXPECT_FALSE(field("data")->isEnabled());
    EXPECT_EQ(field("data")->text(), "z");
    EXPECT_EQ(field("name")->text(), "");
}

// An empty field's hint ("Contains") reads as text, 4.5:1, on the field's fill in the light and
// the dark style; a style sheet draws a hint in the text colour at half strength, which the dark
// style's grey fill left at 2.7:1.
TEST_F(TitleFilterTest, TheHintsReadOnTheFieldsInBothStyles) {
    build();
    showFilterRow();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const KorvoGridConfiguration configuration =
            dark ? KorvoGridConfiguration::dark() : KorvoGridConfiguration::light();
        manager().setConfiguration(configuration);
        QCoreApplication::processEvents();
        for (const char* name : {"name", "dlc", "data"}) {
            // Only an enabled, empty field draws its hint; otherwise the measurement below would
            // be of typed text or of a disabled look.
            KorvoColumnFilter* hinted = field(QLatin1String(name));
            ASSERT_TRUE(hinted->isEnabled());
            ASSERT_TRUE(hinted->text().isEmpty());
            EXPECT_EQ(hinted->placeholderText(), QStringLiteral("Contains"));
            // Inside the field's outline.
            const QImage inside = hinted->grab(hinted->rect().adjusted(2, 2, -2, -2)).toImage();
            const test::InkMeasure hint = test::measureInk(inside);
            // The fill is compared without its alpha, as rgb() gives an opaque colour. It also
            // confirms that the picture was taken after the new style had reached the field, so
            // that the ratio belongs to the style under test.
            EXPECT_EQ(hint.background.rgb(),
                      QColor::fromRgba(configuration.style.editCellColor).rgb())
                << name;
            EXPECT_GE(hint.ratio, 4.5) << name;
        }
    }
}

TEST_F(TitleFilterTest, KeysMoveIntoTheRowsAndBetweenFields) {
    build();
    showFilterRow();
    KorvoColumnFilter* data = field("data");
    data->setFocus();
    // Return enters the rows in the field's own column: the expected position is column 2, data,
    // on row 0. Escape further down ignores the field's column and returns to the cell set before,
    // column 0 on row 2.
    QTest::keyClick(data, Qt::Key_Return);
    EXPECT_EQ(manager().currentCellPosition(), (KorvoGridCellPosition{2, 0}));
    EXPECT_TRUE(grid->hasFocus());

    manager().setCurrentCell(manager().rowList()[2]->cell("name"), 2);
    data->setFocus();
    QTest::keyClick(data, Qt::Key_Escape); // back to the cell that was current
    EXPECT_EQ(manager().currentCellPosition(), (KorvoGridCellPosition{0, 2}));
    EXPECT_TRUE(grid->hasFocus());

    KorvoColumnFilter* dlc = field("dlc");
    dlc->setFocus();
    QTest::keyClick(dlc, Qt::Key_Left); // empty: to the previous field
    EXPECT_TRUE(field("name")->hasFocus());
    QTest::keyClick(field("name"), Qt::Key_Tab);
    EXPECT_TRUE(dlc->hasFocus());
    // After two characters the cursor stands at 2, so Left takes it to 1 and the focus stays. Only
    // in an empty field does Left go to the neighbour.
    QTest::keyClicks(dlc, "12");
    QTest::keyClick(dlc, Qt::Key_Left); // with text: the cursor moves
    EXPECT_TRUE(dlc->hasFocus());
    EXPECT_EQ(dlc->cursorPosition(), 1);
    QTest::keyClick(dlc, Qt::Key_F3);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], column(manager(), "dlc"));
    // Takes the focus away from the field first, so that the check after popupClosed can only pass
    // if the callback gives it back.
    grid->setFocus();
    ASSERT_TRUE(popupClosed);
    popupClosed(); // a row chosen in the popup: the field takes the focus back
    EXPECT_TRUE(dlc->hasFocus());
}

TEST_F(TitleFilterTest, ArrowUpInTheFirstRowAndF3HandTheFocusToTheColumnsField) {
    build();
    grid->setFocus();
    manager().setCurrentCell(manager().rowList()[0]->cell("data"), 0);
    QTest::keyClick(grid.get(), Qt::Key_Up); // the filter row is hidden: the move is refused
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(manager().currentCellPosition(), (KorvoGridCellPosition{2, 0}));

    showFilterRow();
    timers.advance(2ms); // past the throttle of moving keys
    QTest::keyClick(grid.get(), Qt::Key_Up);
    // The field and a current cell do not share the keyboard: moving up clears the current cell
    // and the grid's claim to the focus, or keys typed into the field could still act on a cell.
    EXPECT_TRUE(field("data")->hasFocus());
    EXPECT_FALSE(manager().currentCell());
    EXPECT_FALSE(manager().keepFocus());

    QTest::keyClick(field("data"), Qt::Key_Down); // back into the rows, on the first row
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(manager().currentCellPosition(), (KorvoGridCellPosition{2, 0}));
    timers.advance(2ms);
    // Down to row 1 and Up to row 0 again is an ordinary move. The focus would go to the field
    // only with a further Up from row 0.
    QTest::keyClick(grid.get(), Qt::Key_Down);
    timers.advance(2ms);
    QTest::keyClick(grid.get(), Qt::Key_Up);
    EXPECT_TRUE(grid->hasFocus()); // a refused move only from the first row
    EXPECT_EQ(manager().currentCellPosition(), (KorvoGridCellPosition{2, 0}));

    QTest::keyClick(grid.get(), Qt::Key_F3);
    EXPECT_TRUE(field("data")->hasFocus());
    EXPECT_FALSE(manager().keepFocus());
}

TEST_F(TitleFilterTest, TabMovesBetweenFilterableFieldsAndKeysStayInTheField) {
    build(gridRows({"abc", "x"}), [](KorvoGridStateManager::Columns& columns) {
        columns[1]->enableFilterMenuItem = false; // "dlc"
    });
    showFilterRow();
    field("name")->setFocus();
    QTest::keyClick(field("name"), Qt::Key_Tab); // over the field that cannot filter
    EXPECT_TRUE(field("data")->hasFocus());
    QTest::keyClick(field("data"), Qt::Key_Tab); // the last field keeps the focus
    EXPECT_TRUE(field("data")->hasFocus());
    // Going back is tested as Shift + Tab and as the separate Backtab key, because Qt reports it
    // in either form.
    QTest::keyClick(field("data"), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(field("name")->hasFocus());
    QTest::keyClick(field("name"), Qt::Key_Tab);
    QTest::keyClick(field("data"), Qt::Key_Backtab);
    EXPECT_TRUE(field("name")->hasFocus());

    // Keys the text field has no use for are not grid keys while it has the focus.
    manager().setCurrentCell(manager().rowList()[0]->cell("name"), 0, false);
    field("name")->setFocus();
    // The first cell is current but the field has the focus. If these keys were passed on to the
    // grid, F2 would open an editor and PageDown would change the row.
    QTest::keyClick(field("name"), Qt::Key_F2);
    QTest::keyClick(field("name"), Qt::Key_PageDown);
    EXPECT_FALSE(manager().isEditing());
    EXPECT_EQ(manager().currentRowIdx(), 0);
    EXPECT_TRUE(field("name")->hasFocus());
}

TEST_F(TitleFilterTest, ANumberColumnsFieldTakesAnyTextAsItsSearchText) {
    KorvoGridStateManager::Rows rows;
    // The value 1234 is displayed with a separator, so the text "1,2" occurs in what the user sees
    // but not in the stored digits. 5 matches neither way.
    rows.push_back(gridRow("abc", 1234));
    rows.push_back(gridRow("abd", 5));
    build(std::move(rows));
    showFilterRow();
    KorvoColumnFilter* dlc = field("dlc");
    dlc->setFocus();
    QTest::keyClicks(dlc, "1,2"); // the shown form of 1234 is "1,234"
    timers.advance(300ms);
    EXPECT_EQ(shownNames(manager()), "abc");
    QTest::keyClicks(dlc, "x"); // no number filter here: a letter is searched for, finding none
    timers.advance(300ms);
    EXPECT_EQ(dlc->text(), "1,2x");
    ASSERT_EQ(manager().filterRows().size(), 1u);
    EXPECT_EQ(manager().filterRows()[0].value, "1,2x");
    EXPECT_EQ(shownNames(manager()), "");
}

TEST_F(TitleFilterTest, EditsOfTwoFieldsWithinTheDebounceTimeBothFilter) {
    KorvoGridStateManager::Rows rows;
    rows.push_back(gridRow("abc", 0));
    rows.push_back(gridRow("abd", 1));
    rows.push_back(gridRow("x", 2));
    build(std::move(rows));
    showFilterRow();
    // Each field waits on its own: "ab" is typed at 0 ms and "1" at 100 ms, so they are due at 300
    // and 400 ms. Neither leaving the first field nor typing in the second may cancel, postpone or
    // hasten the first edit.
    field("name")->setFocus();
    QTest::keyClicks(field("name"), "ab");
    QTest::keyClick(field("name"), Qt::Key_Tab);
    timers.advance(100ms);
    QTest::keyClicks(field("dlc"), "1"); // rows "abd" (dlc 1) and "x" (dlc 2)
    timers.advance(199ms);
    EXPECT_EQ(shownNames(manager()), "abc,abd,x");
    timers.advance(1ms); // 300 ms after "ab"
    EXPECT_EQ(shownNames(manager()), "abc,abd");
    timers.advance(100ms); // 300 ms after "1"
    // The second filter is added to the first instead of replacing it: "ab" has left abc and abd,
    // and "1" in dlc then keeps abd alone.
    ASSERT_EQ(manager().filterRows().size(), 2u);
    EXPECT_EQ(shownNames(manager()), "abd");
}

} // namespace
