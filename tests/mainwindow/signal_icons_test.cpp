// The signal icons and the bottom switches: the icon pages' layout, the loading of the icon and
// switch assignments, the taps on the bottom bar with and without a connected box, the tiles'
// gestures, and icons and switches following the card events of a fake box through the real
// message cards and frame dispatcher.
#include "boxlink/appl_port.h"
#include "boxlink/box_command_sink.h"
#include "busdb/busdb_keys.h"
#include "cards/appl_port_link.h"
#include "cards/dbc_card_model.h"
#include "cards/messages_page_card_state.h"
#include "mainwindow/bottom_switch_bar_state.h"
#include "mainwindow/frame_dispatcher.h"
#include "mainwindow/home_page_keys.h"
#include "mainwindow/icon_assignment_loader.h"
#include "mainwindow/icon_pages_state.h"
#include "mainwindow/ui/bottom_info_bar.h"
#include "mainwindow/ui/signal_group_header.h"
#include "mainwindow/ui/signal_icon_pages.h"
#include "mainwindow/ui/signal_icon_tile.h"
#include "shell/pref_key.h"
#include "shell/pref_service.h"
#include "shell/ui/dots_indicator.h"
#include "shell/ui/long_press_button.h"
#include "shell/ui/show_toast.h"
#include "support/box_port_over_tcp.h"
#include "support/fake_box_context.h"
#include "support/manual_timer_source.h"
#include "support/paint_counter.h"
#include "support/qt_print.h"
#include "support/tab_reaches_every_control.h"
#include "support/temporary_settings.h"
#include "support/widget_walk.h"
#include "visualisation/ui/plot_elements_widget.h"

#include "cards/dbc_card_model.h"
#include "dispatcher_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QPixmapCache>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace velmar {
namespace {

using namespace test;

// Assignments are stored under keys built from this variant and channel, so a test that writes
// through CAN_SCOPE has to load with the same scope or the slots come back unassigned.
const LayoutScope CAN_SCOPE{QStringLiteral("CAN Variant"), QStringLiteral("channel0")};

// Writes only the stored preference. An IconPagesState takes the count when it is built or when
// its column count is set, so call this before either of those.
void setIconsPerPage(int count) {
    PrefService::setInt(key(home_keys::numberOfIconBar), count);
}

// --- icon pages ---

TEST(IconPagesState, PageCountFollowsTheIconsPerPage) {
    TemporarySettings settings;
    // The pages share 30 slots, and a partly filled last page counts as a page: 30 / 4 = 7.5 gives
    // 8 pages, 30 / 8 = 3.75 gives 4, and 30 / 10 gives exactly 3.
    const QList<std::pair<int, int>> cases{{4, 8}, {6, 5}, {8, 4}, {10, 3}, {12, 3}};
    for (const auto& [perPage, pages] : cases) {
        setIconsPerPage(perPage);
        const IconPagesState state;
        EXPECT_EQ(state.iconsPerPage(), perPage);
        EXPECT_EQ(state.iconPageCount(), pages) << perPage;
    }
    PrefService::remove(key(home_keys::numberOfIconBar));
    // With no stored count the default is six icons per page.
    EXPECT_EQ(IconPagesState().iconsPerPage(), 6);
    setIconsPerPage(0); // a hand-edited count cannot empty the pages
    EXPECT_EQ(IconPagesState().iconsPerPage(), 4);
}

TEST(IconPagesState, ThreeColumnsShowTwelvePerPageAndTwoTheStoredCount) {
    TemporarySettings settings;
    setIconsPerPage(4);
    IconPagesState state;
    // Index 7 is the last of the eight pages at four icons each. With twelve per page only indexes
    // 0 to 2 exist, so the index has to come down to 2 when the columns change.
    state.setPageIndex(7);
    state.setIconColumns(3);
    EXPECT_EQ(state.iconsPerPage(), 12);
    EXPECT_EQ(state.iconPageCount(), 3);
    EXPECT_EQ(state.iconPageIndex(), 2); // the page shown stays a page
    // The twelve of the three-column layout is not written over the stored count, so going back to
    // two columns brings the four back.
    state.setIconColumns(2);
    EXPECT_EQ(state.iconsPerPage(), 4);
    EXPECT_EQ(state.iconPageCount(), 8);
}

TEST(IconPagesState, ZoomStaysWithinFourToTwelveAndStoresEachStep) {
    TemporarySettings settings;
    setIconsPerPage(4);
    IconPagesState state;
    state.zoomOut();
    EXPECT_EQ(state.iconsPerPage(), 4);
    state.zoomIn();
    EXPECT_EQ(state.iconsPerPage(), 6);
    EXPECT_EQ(PrefService::getInt(key(home_keys::numberOfIconBar)), 6);
    // Starting from six, a few of these steps reach twelve and the rest must leave both the shown
    // and the stored count there.
    for (int i = 0; i < 5; ++i)
        state.zoomIn();
    EXPECT_EQ(state.iconsPerPage(), 12);
    EXPECT_EQ(PrefService::getInt(key(home_keys::numberOfIconBar)), 12);
    // A count between two steps is not kept: 9 becomes 8.
    state.zoomTo(9);
    EXPECT_EQ(state.iconsPerPage(), 8);
    EXPECT_EQ(state.headerTitle(), "Signal Groups1 :");
    // The title counts pages from one while the index counts from zero, so index 3, the last page
    // at eight icons each, reads as 4.
    state.setPageIndex(3);
    EXPECT_EQ(state.headerTitle(), "Signal Groups4 :");
}

TEST(IconPagesState, SlotsOfTheLastPageAndTheSizesByWidth) {
    TemporarySettings settings;
    setIconsPerPage(4);
    IconPagesState state;
    // A slot is the page times the icons per page plus the position: 7 * 4 + 0 = 28. Position 2
    // would be slot 30, past the last slot 29, and gives -1 for an empty place.
    EXPECT_EQ(state.slotAt(7, 0), 28);
    EXPECT_EQ(state.slotAt(7, 1), 29);
    EXPECT_EQ(state.slotAt(7, 2), -1);
    EXPECT_DOUBLE_EQ(state.pagesAspectRatio(800), 3 / 1.2);
    // 599 lies just under the narrow-window limit of 600 that gridColumns shows below. The narrow
    // layout has one column and its own ratios for the pages and for the tiles.
    EXPECT_DOUBLE_EQ(state.pagesAspectRatio(599), 3 / 2.2);
    EXPECT_DOUBLE_EQ(state.tileAspectRatio(800), 3.0);
    EXPECT_DOUBLE_EQ(state.tileAspectRatio(599), 7.0);
    EXPECT_EQ(state.gridColumns(599), 1);
    EXPECT_EQ(state.gridColumns(600), 2);
    EXPECT_DOUBLE_EQ(state.ledRadius(800), 30);
    EXPECT_DOUBLE_EQ(state.ledRadius(500), 20);
    // The same width of 800 is measured again, so the differences from the values above come from
    // the column count alone.
    state.setIconColumns(3);
    EXPECT_DOUBLE_EQ(state.pagesAspectRatio(800), 3.5);
    EXPECT_DOUBLE_EQ(state.tileAspectRatio(800), 6.0);
    EXPECT_DOUBLE_EQ(state.ledRadius(800), 20);
    EXPECT_DOUBLE_EQ(state.digitSize(), 15);
}

// --- loading the assignments ---

class IconLoadingTest : public ::testing::Test {
protected:
    // CAN_LIN and CAN_CHANNEL hold the names of other keys: they select the variant and the
    // channel. The settings member already exists when SetUp runs, so these writes follow its
    // construction.
    void SetUp() override {
        PrefService::setString(key(CAN_LIN), key(CAN_VARIANT));
        PrefService::setString(key(CAN_CHANNEL), key(CHANNEL0));
    }
    // Stores a list as a list and anything else as text, so that a test can also write the older
    // list form of an assignment. The slot is the number that the loader later reads it back
    // under.
    static void assign(const char* element, int slot, const QVariant& value) {
        const QString name = CAN_SCOPE.key(element, slot);
        if (value.typeId() == QMetaType::QStringList)
            PrefService::setStringList(name, value.toStringList());
        else
            PrefService::setString(name, value.toString());
    }

    // Declared first, so it is built before the other members and destroyed after them.
    TemporarySettings settings;
    std::shared_ptr<const CardModel> model = testModel(); // message 2: Low, Mode, Speed, ...
    // Tables are found by signal name, and their keys are the raw values written as text, so 15 is
    // looked up as "15".
    nlohmann::ordered_json tables = nlohmann::ordered_json::parse(
        R"({"Mode": {"0": "off", "15": "full"}, "Speed": {"1": "slow"}})");
};

TEST_F(IconLoadingTest, IconAssignmentsNamesAndValueTables) {
    // An assignment reads as message/field, both counted from zero: "2/1" is field 1 of message 2,
    // which is Mode.
    assign(ICON_ELEMENTS, 0, "2/1");
    // The part from the semicolon on does not count, so this gives message 2, field 2.
    assign(ICON_ELEMENTS, 5, "2/2;3");
    assign(ICON_ELEMENTS, 6, "x/1");                      // no message: unassigned
    assign(ICON_ELEMENTS, 7, "9/0");                      // beyond the messages
    // The field part "zz" is not a number and becomes 0, so this slot ends up as message 3, field
    // 0.
    assign(ICON_ELEMENTS, 8, QStringList{"3/zz", "1/0"}); // an older list: its first text
    IconSlots icons;
    // A name left over from earlier must not survive the load, even though slot 6 gets no new
    // assignment that would overwrite it.
    icons.iconSignalNames[6] = "Old"; // from an assignment since removed
    getlistOfIconsMessage(icons, model.get(), tables, CAN_SCOPE);

    EXPECT_EQ(icons.iconAssignments[0], (SlotAssignment{2, 1}));
    EXPECT_EQ(icons.iconSignalNames[0], "Mode");
    EXPECT_EQ(icons.iconValueTables[0].value("15"), "full");
    EXPECT_EQ(icons.iconAssignments[5], (SlotAssignment{2, 2}));
    EXPECT_EQ(icons.iconSignalNames[5], "Speed");
    EXPECT_FALSE(icons.iconAssignments[6]);
    EXPECT_EQ(icons.iconSignalNames[6], IconSlots::UNASSIGNED_TEXT);
    // The assignment is kept as it was read although the model has no message 9. Only the name
    // shows that nothing stands behind it, so code using an assignment cannot take its message
    // index as valid.
    EXPECT_EQ(icons.iconAssignments[7], (SlotAssignment{9, 0}));
    EXPECT_EQ(icons.iconSignalNames[7], IconSlots::UNASSIGNED_TEXT);
    EXPECT_EQ(icons.iconAssignments[8], (SlotAssignment{3, 0}));
    EXPECT_EQ(icons.iconSignalNames[8], "C");
    // Signals without a table and free slots get the default table.
    const QHash<QString, QString> defaults{{"0", "value is not set"}, {"1", "value is set"}};
    EXPECT_EQ(icons.iconValueTables[8], defaults);
    EXPECT_EQ(icons.iconValueTables[1], defaults);
    EXPECT_FALSE(icons.iconAssignments[1]);
    // A load resets the value text of every slot, the unassigned ones included.
    for (int slot = 0; slot < ICON_SLOTS; ++slot)
        EXPECT_EQ(icons.iconValueTexts[slot], "waiting for signal");
}

TEST_F(IconLoadingTest, LinTablesAreTheirLogicalValues) {
    PrefService::setString(key(CAN_LIN), key(LIN_VARIANT));
    const LayoutScope lin{QStringLiteral("LIN Variant"), QStringLiteral("channel0")};
    PrefService::setString(lin.key(ICON_ELEMENTS, 3), "2/1");
    // A LIN table is nested one level deeper than a CAN table. Only the entries under
    // logical_value are taken, and the physical_value entry must not appear in the slot's table.
    const auto linTables = nlohmann::ordered_json::parse(
        R"({"Mode": {"logical_value": {"2": "half"}, "physical_value": {"x": "y"}}})");
    IconSlots icons;
    getlistOfIconsMessage(icons, model.get(), linTables, lin);
    EXPECT_EQ(icons.iconValueTables[3], (QHash<QString, QString>{{"2", "half"}}));
}

TEST_F(IconLoadingTest, NothingLoadsWithoutValueTablesOrModel) {
    assign(ICON_ELEMENTS, 0, "2/1");
    IconSlots icons;
    // Set beforehand to show that a load which finds no tables still resets the slots instead of
    // leaving early with old requests in place.
    icons.iconToggleRequests[0] = true;
    getlistOfIconsMessage(icons, model.get(), nlohmann::ordered_json(), CAN_SCOPE);
    EXPECT_FALSE(icons.iconAssignments[0]);
    EXPECT_FALSE(icons.iconToggleRequests[0]);
    // Without tables the slot shows the unassigned text, not the waiting text that a completed
    // load leaves.
    EXPECT_EQ(icons.iconValueTexts[0], IconSlots::UNASSIGNED_TEXT);
    // Now the tables are there and the model is missing. The null model has to be accepted, with
    // the same result.
    getlistOfIconsMessage(icons, nullptr, tables, CAN_SCOPE);
    EXPECT_EQ(icons.iconSignalNames[0], IconSlots::UNASSIGNED_TEXT);
}

TEST_F(IconLoadingTest, OnlyTheAssignedSwitchTabShowsItsSignal) {
    assign(BOTTOM_NAVIGATION_BAR, 2, "2/2;4");
    assign(BOTTOM_NAVIGATION_BAR, 3, "2/40"); // no such field line
    BoxStatus status;
    // The bar gets a function that returns the port, not the port itself. Here it returns null,
    // since loading names and assignments needs no box.
    BottomSwitchBarState bar(status, [] { return nullptr; });
    bar.getlistOfBottomNavigation(model.get(), CAN_SCOPE);
    const std::array<QString, 5> names{"NM Sleep", "not assigned", "Speed  ", "not assigned",
                                       "not assigned"};
    EXPECT_EQ(bar.bottomSwitchNames(), names);
    // Tab 0 is the fixed sleep tab and has no assignment, so the assignments are shifted by one:
    // tab 2 is stored at index 1.
    EXPECT_EQ(status.bottomSwitchAssignments[1], (SlotAssignment{2, 2}));
    EXPECT_FALSE(status.bottomSwitchAssignments[0]);
    // The field index 40 is beyond the message's field lines, and tab 3 stays without an
    // assignment. The icons differ here: they keep an assignment that points outside the model.
    EXPECT_FALSE(status.bottomSwitchAssignments[2]);
    for (int tab = 1; tab <= 4; ++tab)
        EXPECT_EQ(status.bottomSwitchStates[tab], 1);
}

// --- bottom bar taps ---

class BottomBarTapTest : public IconLoadingTest {
protected:
    // Call this before a tap that should reach the box. Without it the bar's port function returns
    // null.
    void connectBox() {
        link = std::make_unique<BoxPortOverTcp>();
        link->connect();
    }
    // Built on the first call, which also assigns tab 2 to Speed and loads the assignments. The
    // port function reads port and link each time it runs, so a test may set them after the bar
    // exists, and port wins over link.
    BottomSwitchBarState& bar() {
        if (!_bar) {
            _bar = std::make_unique<BottomSwitchBarState>(status, [this]() -> ApplPort* {
                return port ? port : link ? &link->port : nullptr;
            });
            QObject::connect(_bar.get(), &BottomSwitchBarState::switchState,
                             [this](const QList<qint64>& entry) { posted.append(entry); });
            QObject::connect(_bar.get(), &BottomSwitchBarState::toastRequested,
                             [this](const QString& text, int) { toasts.append(text); });
            assign(BOTTOM_NAVIGATION_BAR, 2, "2/2");
            _bar->getlistOfBottomNavigation(model.get(), CAN_SCOPE);
        }
        return *_bar;
    }

    BoxStatus status;
    std::unique_ptr<BoxPortOverTcp> link;
    ApplPort* port = nullptr;
    QList<QList<qint64>> posted;
    QStringList toasts;

private:
    // Declared last and therefore destroyed first, while the status, link and lists that it and
    // its connected lambdas refer to are still alive.
    std::unique_ptr<BottomSwitchBarState> _bar;
};

TEST_F(BottomBarTapTest, NmSleepTabSendsItsNewState) {
    connectBox();
    // The sleep tab starts at 0, so the first tap sends 1 and the second sends 0.
    bar().tap(0);
    EXPECT_EQ(status.bottomSwitchStates[0], 1);
    bar().tap(0);
    EXPECT_EQ(status.bottomSwitchStates[0], 0);
    // The commands travel over a TCP connection and arrive later than the taps return, so the test
    // waits for both before comparing them.
    ASSERT_TRUE(link->box.waitForCommands(2));
    EXPECT_EQ(link->box.commands(), (QList<QByteArray>{"SLEEP_MESSAGE1", "SLEEP_MESSAGE0"}));
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(BottomBarTapTest, SwitchTabsPostOnlyWhenAssigned) {
    connectBox();
    bar().tap(1); // unassigned: its mark changes, nothing is posted
    EXPECT_EQ(status.bottomSwitchStates[1], 0);
    EXPECT_TRUE(posted.isEmpty());
    bar().tap(2);
    bar().tap(2);
    // The last number of each entry is the tab's new state. A switch tab starts at 1, so its first
    // tap posts 0 and its second posts 1.
    EXPECT_EQ(posted, (QList<QList<qint64>>{{0, 2, 0}, {0, 2, 1}}));
    EXPECT_EQ(bar().highlightedTab(), 2);
}

TEST_F(BottomBarTapTest, TapWithoutConnectedBoxChangesNothingAndSaysSo) {
    bar().tap(0);
    bar().tap(2);
    FakeBoxLinkContext context;
    ApplPort closed(context, 1); // a port object whose link never opened
    // The bar now gets a port that is not null but is not open. This shows that the connection is
    // checked, not only the pointer.
    port = &closed;
    bar().tap(2);
    // Each of the three refused taps gives one message: two with no port and one with the closed
    // port.
    EXPECT_EQ(toasts, QStringList(3, BottomSwitchBarState::NOT_CONNECTED_TEXT));
    EXPECT_EQ(status.bottomSwitchStates[0], 0);
    EXPECT_EQ(status.bottomSwitchStates[2], 1);
    EXPECT_EQ(bar().highlightedTab(), 0);
    EXPECT_TRUE(posted.isEmpty());
}

// --- the views ---

class SignalIconViewsTest : public IconLoadingTest {
protected:
    void SetUp() override {
        // The base set-up has to run too, since it stores the CAN variant and channel.
        IconLoadingTest::SetUp();
        window.resize(900, 700);
    }
    // Call it once per test, after any icons-per-page preference is stored. The window is the
    // parent and owns the pages. An empty catalog stands for no imported database, which the
    // long-press tests rely on.
    SignalIconPages& pages(SignalCatalog catalog = {}) {
        _pages = new SignalIconPages(icons, std::move(catalog), CAN_SCOPE, {}, clock, &window);
        _pages->resize(880, 400);
        window.show();
        return *_pages;
    }

    QWidget window;
    ManualTimerSource clock;
    IconSlots icons;

private:
    SignalIconPages* _pages = nullptr;
};

TEST_F(SignalIconViewsTest, FourPerPageMakeEightPagesAndTheHeaderFollows) {
    setIconsPerPage(4);
    SignalIconPages& view = pages();
    SignalGroupHeader header(view);
    EXPECT_EQ(view.builtPageCount(), 8);
    // The list keeps the full page length, with -1 for each place that has no slot.
    EXPECT_EQ(view.slotsOfPage(7), (QList<int>{28, 29, -1, -1}));
    EXPECT_NE(view.tileForSlot(29), nullptr);
    EXPECT_EQ(header.title(), "Signal Groups1 :");
    view.pageAnim(7);
    EXPECT_EQ(header.title(), "Signal Groups8 :");
    EXPECT_EQ(header.slider()->value(), 4);

    header.zoomInButton()->click();
    // The zoom goes from four to six icons, so 30 / 6 = 5 pages remain and the page shown moves
    // from the eighth to the fifth.
    EXPECT_EQ(view.builtPageCount(), 5);
    EXPECT_EQ(header.title(), "Signal Groups5 :"); // page 8 no longer exists
    EXPECT_EQ(header.slider()->value(), 6);
    header.slider()->setValue(12);
    EXPECT_EQ(view.builtPageCount(), 3);
    EXPECT_EQ(PrefService::getInt(key(home_keys::numberOfIconBar)), 12);

    // Changing the preference behind the view does nothing by itself. Three columns use twelve per
    // page regardless, and the return to two columns picks up the six: 30 / 6 = 5 pages.
    setIconsPerPage(6);
    view.setIconColumns(3); // split weight past 0.5
    EXPECT_EQ(view.builtPageCount(), 3);
    // At twelve per page the third page starts at slot 24, so position 5 holds slot 29 and the
    // positions after it are empty.
    EXPECT_EQ(view.slotsOfPage(2).at(5), 29);
    EXPECT_EQ(view.slotsOfPage(2).last(), -1);
    view.setIconColumns(2);
    EXPECT_EQ(view.builtPageCount(), 5);
}

// A window narrowed below 600 px builds the pages anew while their resize is handled, which may
// be inside a walk over every widget of the application (a theme switch's): the walk must find
// each widget of its list still there.
TEST_F(SignalIconViewsTest, PagesRebuiltInAResizeLeaveAWalkOverTheWidgetsNoneDeleted) {
    SignalIconPages& view = pages();
    // Handles the events left from showing the window first, so that the rebuild seen below comes
    // from the narrowing.
    QCoreApplication::processEvents();
    // A QPointer becomes null when its object is deleted, which lets the test tell when the old
    // tile is really gone.
    const QPointer<SignalIconTile> tile = view.tileForSlot(0);
    ASSERT_TRUE(tile);

    const QStringList deleted = test::widgetsDeletedDuringAWalk([&] {
        window.resize(560, 700);
        view.resize(540, 400);
    });
    EXPECT_TRUE(deleted.isEmpty()) << deleted.join(", ").toStdString();
    ASSERT_NE(view.tileForSlot(0), nullptr);
    // The old tile must still exist at this point. That also makes comparing the addresses
    // meaningful, because a new tile cannot reuse the memory of a living one.
    EXPECT_NE(view.tileForSlot(0), tile.data()); // built for the narrow window
    // Carries out the deletions that were put off to the event loop. A plain processEvents call
    // would not be enough here, as Qt holds such deletions back for the loop that they were
    // requested in.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tile.isNull()); // gone once control is back in the event loop
}

TEST_F(SignalIconViewsTest, TilesShowTheSlotsAndTheirGestures) {
    SignalIconPages& view = pages();
    SignalIconTile* tile = view.tileForSlot(5);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->valueText(), IconSlots::UNASSIGNED_TEXT);
    // The tooltip is the text, two spaces and the history in square brackets, which is empty while
    // nothing has been recorded.
    EXPECT_TRUE(tile->toolTip().startsWith(QString(IconSlots::UNASSIGNED_TEXT) + "  []"));

    icons.iconValueTexts[5] = "full";
    icons.iconValues[5] = 15;
    icons.iconLedStates[5] = 1;
    icons.iconChangeCounters[5] = 3;
    icons.iconHistories[5] = QStringList{"\n from 1 to  15 in 00:00:00.250"};
    // The pages read the shared slots only when refreshed, so the values written above reach the
    // tile here.
    view.refresh();
    EXPECT_EQ(tile->valueText(), "full");
    EXPECT_EQ(tile->shownValue(), 15);
    EXPECT_EQ(tile->ledState(), 1);
    EXPECT_EQ(tile->shownCounter(), 3);
    EXPECT_TRUE(tile->toolTip().endsWith("[\n from 1 to  15 in 00:00:00.250]"));

    // A point near the top edge is outside the counter row. A double tap there asks for a toggle
    // and has to leave the counter alone.
    QTest::mouseDClick(tile, Qt::LeftButton, {}, QPoint(tile->width() / 2, 4));
    EXPECT_TRUE(icons.iconToggleRequests[5]);
    EXPECT_FALSE(icons.iconToggleRequests[4]);
    EXPECT_EQ(icons.iconChangeCounters[5], 3);

    const QWidget* counterRow = tile->findChild<QWidget*>(QStringLiteral("counterRow"));
    // geometry() is relative to the row's parent, so using its centre as a point of the tile
    // relies on the row lying directly in the tile.
    QTest::mouseDClick(tile, Qt::LeftButton, {}, counterRow->geometry().center());
    EXPECT_EQ(icons.iconChangeCounters[5], 0);
    EXPECT_TRUE(icons.iconHistories[5].isEmpty());
    // The tile shows the cleared counter at once, without a call to refresh.
    EXPECT_EQ(tile->shownCounter(), 0);
}

// The keyboard does with the icons what the mouse does: Tab comes to the tiles of the page shown
// and to none of another page, then to the page dots, whose arrow keys turn the pages (Tab then
// comes to the new page's tiles); on a tile Space or Enter toggles its signal, as a double tap
// does, Delete clears its counter, as a double tap on the counter row does, and the context menu
// key asks for the chooser, as a long press does. Each tile is a button named after its slot and
// signal for a screen reader.
TEST_F(SignalIconViewsTest, TheKeyboardReachesTheShownPagesTilesAndDoesWhatTheGesturesDo) {
    const TabReachesEveryControl tabReachesButtons;
    setIconsPerPage(4);
    SignalIconPages& view = pages();
    window.activateWindow();
    // Key presses follow the focus, and focus needs an active window, so the rest of the test
    // makes no sense if this fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* dots = view.findChild<DotsIndicator*>();
    ASSERT_NE(dots, nullptr);
    // Focuses the first tile of the page shown and presses Tab until the focus leaves the tiles,
    // collecting their slots on the way. The focus stays on the first widget that is not a tile,
    // which the check for the dots depends on.
    const auto tilesTabReaches = [&] {
        QList<int> reached;
        view.tileForSlot(view.slotsOfPage(view.pagesState().iconPageIndex()).first())
            ->setFocus(Qt::TabFocusReason);
        reached.append(static_cast<SignalIconTile*>(QApplication::focusWidget())->slot());
        // The limit is above the number of slots and ends the loop should Tab ever go round among
        // the tiles without leaving them.
        for (int presses = 0; presses < 40; ++presses) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            auto* tile = qobject_cast<SignalIconTile*>(QApplication::focusWidget());
            if (!tile)
                break;
            reached.append(tile->slot());
        }
        return reached;
    };
    EXPECT_EQ(tilesTabReaches(), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(QApplication::focusWidget(), dots) << "the dots follow the tiles";
    QTest::keyClick(dots, Qt::Key_Right);
    EXPECT_EQ(view.pagesState().iconPageIndex(), 1);
    EXPECT_EQ(tilesTabReaches(), (QList<int>{4, 5, 6, 7}));

    SignalIconTile* tile = view.tileForSlot(5);
    ASSERT_NE(tile, nullptr);
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(tile);
    EXPECT_EQ(button->role(), QAccessible::Button);
    // The spoken name counts icons from one, so slot 5 is icon 6.
    EXPECT_EQ(button->text(QAccessible::Name),
              QStringLiteral("signal icon 6: ") + IconSlots::UNASSIGNED_TEXT);
    icons.iconChangeCounters[5] = 3;
    icons.iconHistories[5] = QStringList{"\n from 1 to  15 in 00:00:00.250"};
    view.refresh();
    tile->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tile, Qt::Key_Space);
    EXPECT_TRUE(icons.iconToggleRequests[5]);
    // Cleared so that the next check shows the effect of Return and not the request left by Space.
    icons.iconToggleRequests[5] = false;
    QTest::keyClick(tile, Qt::Key_Return);
    EXPECT_TRUE(icons.iconToggleRequests[5]);
    EXPECT_EQ(icons.iconChangeCounters[5], 3);
    QTest::keyClick(tile, Qt::Key_Delete);
    EXPECT_EQ(icons.iconChangeCounters[5], 0);
    EXPECT_TRUE(icons.iconHistories[5].isEmpty());
    // The event is sent directly with the keyboard as its reason, so the test does not depend on
    // how a platform turns the menu key into a context menu event.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, tile->rect().center(),
                              tile->rect().center());
    QCoreApplication::sendEvent(tile, &menuKey);
    const ShowToast* toast = ShowToast::current(&window);
    ASSERT_NE(toast, nullptr) << "the chooser's way without a database";
    EXPECT_EQ(toast->text(), "Please first import DBC or LDF File");
}

TEST_F(SignalIconViewsTest, TheLedShowsItsStatesColourWhereverItsTileIs) {
    SignalIconPages& view = pages();
    SignalIconTile* tile = view.tileForSlot(1);
    ASSERT_NE(tile, nullptr);
    tile->resize(240, 61); // an odd height: the LED stands half a pixel off the pixel grid
    // Red (0xE5302B) and green (0x2EB83A): the colour's own channel leads at the LED's centre.
    for (const auto& [state, lead] : {std::pair{5, 0}, std::pair{2, 1}}) {
        // Each pair holds an LED state and the index of the colour channel that should lead: state
        // 5 with red at index 0, state 2 with green at index 1.
        icons.iconLedStates[1] = state;
        view.refresh();
        // An empty cache forces the first grab to draw the LED anew, while the second may take the
        // stored picture. Both have to look the same.
        QPixmapCache::clear();
        const QImage drawn = tile->grab().toImage();
        const QImage again = tile->grab().toImage(); // the look drawn before
        EXPECT_EQ(drawn, again) << state;
        const QRectF led = tile->ledRect();
        const QColor centre = drawn.pixelColor(led.center().toPoint());
        const int channels[] = {centre.red(), centre.green(), centre.blue()};
        // The plain colours differ by far more than 40: red leads with 229 against 48, green with
        // 184 against 58. The margin leaves room for shading at the centre.
        for (int other = 0; other < 3; ++other)
            if (other != lead)
                EXPECT_GT(channels[lead], channels[other] + 40) << state << " " << other;
        // Left of the LED and below it the tile's background shows.
        const QColor background = tile->palette().color(QPalette::Window);
        EXPECT_EQ(drawn.pixelColor(2, int(led.center().y())), background) << state;
        EXPECT_EQ(drawn.pixelColor(int(led.center().x()), int(led.bottom()) + 2), background);
    }
}

// Follows the parents upwards from the object, which itself counts as within. A null object gives
// false.
bool isWithin(const QObject* object, const QWidget* ancestor) {
    for (; object; object = object->parent())
        if (object == ancestor)
            return true;
    return false;
}

TEST_F(SignalIconViewsTest, AChangedIconRepaintsOnlyItsTile) {
    SignalIconPages& view = pages();
    SignalIconTile* changed = view.tileForSlot(1);
    ASSERT_NE(changed, nullptr);
    // The first painting of the window has to be over before the counter starts, or it would count
    // as a repaint.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    test::PaintCounter counter(window);

    // Nothing changed: nothing is painted.
    view.refresh();
    // A widget's update only schedules its painting, so the events must be handled before the
    // counter says anything.
    QCoreApplication::processEvents();
    EXPECT_TRUE(counter.painted.isEmpty());

    // Its value, its LED and its counter changed: only that tile paints.
    icons.iconValues[1] = 42;
    icons.iconValueTexts[1] = "42";
    icons.iconLedStates[1] = 2;
    icons.iconChangeCounters[1] = 1;
    view.refresh();
    QCoreApplication::processEvents();
    int paintedInTile = 0;
    for (auto it = counter.painted.cbegin(); it != counter.painted.cend(); ++it) {
        const auto* tile = qobject_cast<const SignalIconTile*>(it.key());
        EXPECT_FALSE(tile && tile != changed) << "tile of slot " << tile->slot() << " repainted";
        // The check above catches another tile painting itself. This loop also catches the child
        // widgets of other tiles, such as a label. Slots without a built tile give null and are
        // passed over.
        for (int slot = 0; slot < ICON_SLOTS; ++slot) {
            const SignalIconTile* other = view.tileForSlot(slot);
            EXPECT_FALSE(other && other != changed && isWithin(it.key(), other))
                << "a part of the tile of slot " << slot << " repainted";
        }
        if (isWithin(it.key(), changed))
            ++paintedInTile;
    }
    // Without this the test would also pass if nothing had been painted at all.
    EXPECT_GT(paintedInTile, 0);
}

TEST_F(SignalIconViewsTest, LongPressWithoutDatabaseAsksForOne) {
    SignalIconPages& view = pages();
    SignalIconTile* tile = view.tileForSlot(0);
    QTest::mousePress(tile, Qt::LeftButton, {}, QPoint(10, 10));
    // The press is held by moving the manual clock on, not by waiting. The time has to pass
    // between press and release, or the gesture would be a plain click.
    clock.advance(std::chrono::milliseconds(SignalIconTile::LONG_PRESS_MS));
    QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(10, 10));
    const ShowToast* toast = ShowToast::current(&window);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), "Please first import DBC or LDF File");
}

TEST_F(SignalIconViewsTest, AnAssignmentStoredInTheChooserIsAnnounced) {
    // One message with one field is enough for a long press to open the chooser instead of asking
    // for a database.
    SignalCatalog catalog;
    catalog.messages.append(
        {"TX CAN Message  Lamp:  0x1A0", 0x1A0, {}, false, {"Low  :   6"}, {6}});
    SignalIconPages& view = pages(catalog);
    QSignalSpy announced(&view, &SignalIconPages::assignmentChanged);
    SignalIconTile* tile = view.tileForSlot(3);
    QTest::mousePress(tile, Qt::LeftButton, {}, QPoint(10, 10));
    clock.advance(std::chrono::milliseconds(SignalIconTile::LONG_PRESS_MS));
    QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(10, 10));
    auto* chooser = window.findChild<PlotElementsWidget*>();
    ASSERT_NE(chooser, nullptr);
    // The chooser's signal is emitted by hand, standing for its closing without and then with a
    // stored change. Only the second may be announced.
    emit chooser->finishedWithChange(false);
    EXPECT_EQ(announced.count(), 0);
    emit chooser->finishedWithChange(true);
    EXPECT_EQ(announced.count(), 1);
}

TEST_F(SignalIconViewsTest, BottomBarTabsShowTheirStateAndRefuseWithoutBox) {
    BoxStatus status;
    BottomSwitchBarState state(status, [] { return nullptr; });
    assign(BOTTOM_NAVIGATION_BAR, 2, "2/2");
    state.getlistOfBottomNavigation(model.get(), CAN_SCOPE);
    BottomInfoBar bar(state, {}, CAN_SCOPE, {}, clock, &window);
    window.show();
    EXPECT_EQ(bar.tab(0)->text(), "NM Sleep");
    EXPECT_EQ(bar.tab(2)->text(), "Speed  ");
    // Before any tap the sleep tab has state 0 and shows as selected, while the switch tabs start
    // at state 1 and do not.
    EXPECT_TRUE(bar.showsSelected(0));
    EXPECT_FALSE(bar.showsSelected(2));
    QTest::mouseClick(bar.tab(2), Qt::LeftButton);
    EXPECT_FALSE(bar.showsSelected(2));
    const ShowToast* toast = ShowToast::current(&window);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), "VelmarBox is not connected");

    // A long press on a switch tab without a database asks for one.
    QTest::mousePress(bar.tab(3), Qt::LeftButton);
    // The tabs use the hold time of LongPressButton, which is a separate constant from that of the
    // icon tiles.
    clock.advance(std::chrono::milliseconds(LongPressButton::LONG_PRESS_MS));
    QTest::mouseRelease(bar.tab(3), Qt::LeftButton);
    EXPECT_EQ(ShowToast::current(&window)->text(), "Please first import DBC or LDF File");
    // A long press marks its tab even without a box, whereas a refused tap leaves the mark where
    // it was.
    EXPECT_EQ(state.highlightedTab(), 3);
}

// --- icons and switches following the box ---

int fieldIndex(const CardModel& model, int message, const QString& name) {
    const QList<CardField>& fields = model.message(message).fields;
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name == name)
            return i;
    return -1;
}

TEST(SignalIconsEndToEnd, IconsAndSwitchesFollowTheBoxThroughCardsAndDispatcher) {
    TemporarySettings settings;
    PrefService::setString(key(CAN_LIN), key(CAN_VARIANT));
    PrefService::setString(key(CAN_CHANNEL), key(CHANNEL0));
    const auto model =
        cardModelOfDbc(QStringLiteral(VELMAR_SOURCE_DIR "/assets/images/demo_can.dbc"));
    const int status = model->indexOf(0x101);
    ASSERT_GE(status, 0);
    const int engineState = fieldIndex(*model, status, "EngineState");
    const int milLamp = fieldIndex(*model, status, "MilLamp");
    ASSERT_GE(engineState, 0);
    ASSERT_GE(milLamp, 0);
    // The assignments are made from the positions found above, so they stay right if the message
    // order changes. They have to be stored before the two loads further down.
    PrefService::setString(CAN_SCOPE.key(ICON_ELEMENTS, 0),
                           QStringLiteral("%1/%2").arg(status).arg(engineState));
    PrefService::setString(CAN_SCOPE.key(BOTTOM_NAVIGATION_BAR, 2),
                           QStringLiteral("%1/%2").arg(status).arg(milLamp));

    // The page's parts as the main page wires them.
    BoxPortOverTcp link;
    ASSERT_NO_FATAL_FAILURE(link.connect());
    ApplPortLink cardsPort(link.port);
    ApplPortCommandSink commandPort(link.port);
    // The cards and the dispatcher share this flag through its address, so it is declared before
    // both and outlives them.
    bool boxSilent = false;
    // Never advanced, so no timer of the cards runs out and the frames they send come only as a
    // response to the box.
    ManualTimerSource noTicks;
    CardServices cardServices;
    cardServices.boxPort = &cardsPort;
    cardServices.timers = &noTicks;
    cardServices.boxSilent = &boxSilent;
    MessagesPageCardState cards(model, cardServices);
    DispatcherServices dispatch;
    dispatch.boxPort = &commandPort;
    dispatch.boxSilent = &boxSilent;
    FrameDispatcher dispatcher(model, dispatch);
    QObject::connect(&cards, &MessagesPageCardState::cardEvent, &dispatcher,
                     &FrameDispatcher::onDataMessageCardToHomeWidget);

    // Loads into the dispatcher's own slots. The pages below refer to the same object, which is
    // how a value from a frame reaches a tile.
    getlistOfIconsMessage(dispatcher.iconSlots(), model.get(),
                          nlohmann::ordered_json::parse(R"({"EngineState": {"3": "running"}})"),
                          CAN_SCOPE);
    // The bar works on the dispatcher's status in the same way, so taps and reported values change
    // the same switch states.
    BottomSwitchBarState barState(dispatcher.boxStatus(), [&link] { return &link.port; });
    barState.getlistOfBottomNavigation(model.get(), CAN_SCOPE);
    QObject::connect(&barState, &BottomSwitchBarState::switchState, &cards,
                     &MessagesPageCardState::onSwitchState);
    QWidget window;
    window.resize(900, 700);
    ManualTimerSource clock;
    SignalIconPages pages(dispatcher.iconSlots(), {}, CAN_SCOPE, {}, clock, &window);
    BottomInfoBar bar(barState, {}, CAN_SCOPE, {}, clock, &window);
    QObject::connect(&dispatcher, &FrameDispatcher::rebuildRequested, &pages,
                     &SignalIconPages::refresh);
    QObject::connect(&dispatcher, &FrameDispatcher::rebuildRequested, &bar,
                     &BottomInfoBar::refresh);
    window.show();
    // Started only after all connections are made, so that no card event is missed.
    cards.start();
    SignalIconTile* tile = pages.tileForSlot(0);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->valueText(), "waiting for signal");
    EXPECT_EQ(bar.tab(2)->text(), "MilLamp  "); // the field line's name part, untrimmed
    EXPECT_FALSE(bar.showsSelected(2));

    link.box.send(FakeBox::greetingRecord());
    // Waits for the cards' first command after the greeting, so the link is working both ways
    // before the first frame is sent.
    ASSERT_TRUE(link.box.waitForCommands(1));
    // EngineState 3 (running), MilLamp on.
    link.box.send(FakeBox::record(0x101, 1'000'000, QByteArray::fromHex("0b00000000000000")));
    // The byte 0x0b is 1011 in binary: the low three bits hold EngineState, 3, and the next bit is
    // MilLamp, 1. The wait runs the event loop, which the frame needs to get through the socket,
    // cards and dispatcher.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tile->valueText() == "running"; }, 5000));
    EXPECT_EQ(tile->shownValue(), 3);
    EXPECT_EQ(tile->ledState(), 3);
    // The first value received already counts as one change.
    EXPECT_EQ(tile->shownCounter(), 1);
    EXPECT_TRUE(bar.showsSelected(2));

    // A double tap on the icon toggles EngineState in the next frame the box gets back.
    QTest::mouseDClick(tile, Qt::LeftButton, {}, QPoint(tile->width() / 2, 4));
    // Counted after the tap and before the next frame, so the wait below ends with the answer to
    // that frame and not with an earlier command.
    const qsizetype before = link.box.commands().size();
    link.box.send(FakeBox::record(0x101, 1'100'000, QByteArray::fromHex("0b00000000000000")));
    ASSERT_TRUE(link.box.waitForCommands(int(before) + 1));
    // The data changes from 0x0b to 0x0C: EngineState goes from 3 to 4, while the lamp bit stays
    // set.
    EXPECT_EQ(link.box.commands().last(), "SEND_MESSAGEchannel0000800000101"
                                          "0C00000000000000");

    // A tap on the MilLamp switch: the cards send the frame with the lamp off.
    QTest::mouseClick(bar.tab(2), Qt::LeftButton);
    // The tab changes with the tap itself, before any frame confirms it.
    EXPECT_FALSE(bar.showsSelected(2));
    link.box.send(FakeBox::record(0x101, 1'200'000, QByteArray::fromHex("0b00000000000000")));
    ASSERT_TRUE(link.box.waitForCommands(int(before) + 2));
    // Clearing the lamp bit turns 0x0b into 0x03. EngineState is 3 again, so the icon's toggle
    // applied to one frame only.
    EXPECT_EQ(link.box.commands().last(), "SEND_MESSAGEchannel0000800000101"
                                          "0300000000000000");
    // The switch follows the lamp's changes as the box reports them.
    link.box.send(FakeBox::record(0x101, 1'300'000, QByteArray::fromHex("0300000000000000")) +
                  FakeBox::record(0x101, 1'400'000, QByteArray::fromHex("0b00000000000000")));
    // The frame with the lamp off comes first, so that the following one is a change to on. Both
    // are sent together, so the test waits only for the final state.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.showsSelected(2); }, 5000));

    // The cards are shut down while their port is still open, and the port is closed after them.
    cards.dispose();
    link.port.close();
}

} // namespace
} // namespace velmar
