/*
 * Checks how KorvoChangeNotifier gathers operations and publishes them, and how
 * KorvoChangeNotifierFilter decides which events concern a view. A call to notifyListeners with
 * false only records its operation; a call with true or without arguments emits notified at once
 * and leaves notifierEvent, carrying what was recorded, for the event loop. The tests therefore
 * run processEvents() before they look at events. The filter part runs one parameterised test over
 * a table of view kinds.
 */
#include "grid/korvo_change_notifier.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace velmar;
using Op = KorvoOperation;

namespace {

class ChangeNotifierTest : public ::testing::Test {
protected:
    ChangeNotifierTest() {
        // Neither connection names a context object, so the lambdas run directly in the emitting
        // call and last until notifier is destroyed with the fixture.
        QObject::connect(&notifier, &KorvoChangeNotifier::notified, [this] { ++plainCalls; });
        QObject::connect(&notifier, &KorvoChangeNotifier::notifierEvent,
                         [this](const KorvoNotifierEvent& event) { events.push_back(event); });
    }

    KorvoChangeNotifier notifier;
    int plainCalls = 0;
    std::vector<KorvoNotifierEvent> events;
};

TEST_F(ChangeNotifierTest, PendingIdentitiesTravelWithTheNextPublication) {
    notifier.notifyListeners(false, Op::insertRows);
    EXPECT_EQ(plainCalls, 0);
    notifier.notifyListeners();
    EXPECT_EQ(plainCalls, 1);    // plain listeners run inside the call
    EXPECT_TRUE(events.empty()); // the event arrives after the call has returned
    QCoreApplication::processEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].operations(), QList<Op>{Op::insertRows});
}

TEST_F(ChangeNotifierTest, OneIdentityPerOperationInRecordingOrder) {
    notifier.notifyListeners(false, Op::sortAscending);
    notifier.notifyListeners(false, Op::sortAscending);
    // The second sortAscending adds nothing, and the publishing call puts its own operation last,
    // so three calls give two operations.
    notifier.notifyListeners(true, Op::toggleSortColumn);
    QCoreApplication::processEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].operations(), (QList<Op>{Op::sortAscending, Op::toggleSortColumn}));
    EXPECT_TRUE(notifier.pending().isEmpty());
}

TEST_F(ChangeNotifierTest, EmptyPublicationReachesEveryView) {
    notifier.notifyListeners();
    QCoreApplication::processEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].operations().isEmpty());
    // This view listens to two operations only, yet an event that names none still passes its
    // filter.
    EXPECT_TRUE(
        KorvoChangeNotifierFilter::resolve(KorvoViewKind::CheckboxSelectionWidget).any(events[0]));
}

TEST_F(ChangeNotifierTest, DisposedNotifierRecordsButNeverPublishes) {
    notifier.notifyListeners(true, Op::appendRows); // posted before dispose: dropped too
    notifier.dispose();
    // Still recorded, and since nothing is published any more it stays pending; appendRows already
    // left the list with the first publication.
    notifier.notifyListeners(true, Op::insertRows);
    QCoreApplication::processEvents();
    EXPECT_EQ(plainCalls, 1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(notifier.pending(), QList<Op>{Op::insertRows});
}

// The exact set of operations each kind of view listens to.
struct ViewCase {
    KorvoViewKind kind;
    // The order does not matter. An empty list stands for a filter that lets everything through,
    // not for one that blocks everything.
    std::vector<Op> operations;
};

class ViewFilters : public ::testing::TestWithParam<ViewCase> {};

// Walks the whole enumeration rather than the expected list, so an operation the filter holds by
// mistake fails just like one it lacks. For that, count has to stay the last value of Op.
TEST_P(ViewFilters, ResolveExactSet) {
    const auto filter = KorvoChangeNotifierFilter::resolve(GetParam().kind);
    for (int op = 0; op < int(Op::count); ++op) {
        const bool expected = std::find(GetParam().operations.begin(), GetParam().operations.end(),
                                        Op(op)) != GetParam().operations.end();
        EXPECT_EQ(filter.operations().contains(Op(op)), expected) << "operation " << op;
        // With an empty set any() is true for each operation while expected is false, so the two
        // can't be compared.
        if (!GetParam().operations.empty())
            EXPECT_EQ(filter.any(KorvoNotifierEvent({Op(op)})), expected) << "operation " << op;
    }
    EXPECT_TRUE(filter.any(KorvoNotifierEvent::forceUpdate()));
    EXPECT_TRUE(filter.any(KorvoNotifierEvent()));
}

const std::vector<Op> columnSections{Op::toggleFrozenColumn,
                                     Op::insertColumns,
                                     Op::removeColumns,
                                     Op::moveColumn,
                                     Op::hideColumn,
                                     Op::setShowColumnGroups,
                                     Op::removeColumnsInColumnGroup,
                                     Op::notifyChangedShowFrozenColumn};
// Holds all eight entries of columnSections and adds changes to sorting, filter, rows, row groups
// and pages.
const std::vector<Op> rowSections{Op::toggleFrozenColumn,
                                  Op::insertColumns,
                                  Op::removeColumns,
                                  Op::moveColumn,
                                  Op::hideColumn,
                                  Op::toggleSortColumn,
                                  Op::sortAscending,
                                  Op::sortDescending,
                                  Op::sortBySortIdx,
                                  Op::setShowColumnGroups,
                                  Op::setFilter,
                                  Op::removeColumnsInColumnGroup,
                                  Op::insertRows,
                                  Op::prependRows,
                                  Op::appendRows,
                                  Op::removeCurrentRow,
                                  Op::removeRows,
                                  Op::removeAllRows,
                                  Op::moveRowsByIndex,
                                  Op::setRowGroup,
                                  Op::notifyChangedShowFrozenColumn,
                                  Op::setPage,
                                  Op::setPageSize};

// The cases carry no names, so the test framework numbers them from 0 in this order: a failure
// ending in /5 concerns CheckboxSelectionWidget. CheckboxAllSelectionWidget also follows sorting,
// filter, page and row changes, but not moveRowsByIndex.
INSTANTIATE_TEST_SUITE_P(
    Table, ViewFilters,
    ::testing::Values(
        ViewCase{KorvoViewKind::KorvoGrid,
                 {Op::setShowColumnTitle, Op::setShowColumnFilter, Op::setShowColumnFooter,
                  Op::setShowColumnGroups, Op::setShowLoading, Op::toggleFrozenColumn,
                  Op::insertColumns, Op::removeColumns, Op::moveColumn, Op::hideColumn,
                  Op::notifyChangedShowFrozenColumn}},
        ViewCase{KorvoViewKind::KorvoBodyColumns, columnSections},
        ViewCase{KorvoViewKind::KorvoRightFrozenColumnsFooter, columnSections},
        ViewCase{KorvoViewKind::KorvoBodyRows, rowSections},
        ViewCase{KorvoViewKind::KorvoLeftFrozenRows, rowSections},
        ViewCase{KorvoViewKind::CheckboxSelectionWidget,
                 {Op::toggleAllRowChecked, Op::setRowChecked}},
        ViewCase{KorvoViewKind::CheckboxAllSelectionWidget,
                 {Op::toggleAllRowChecked, Op::setRowChecked, Op::setPage, Op::setPageSize,
                  Op::setFilter, Op::toggleSortColumn, Op::sortAscending, Op::sortDescending,
                  Op::sortBySortIdx, Op::insertRows, Op::prependRows, Op::appendRows,
                  Op::removeCurrentRow, Op::removeRows, Op::removeAllRows, Op::setRowGroup}},
        ViewCase{KorvoViewKind::Other, {}}));

TEST(ViewFilter, EmptyFilterPassesEverything) {
    const auto filter = KorvoChangeNotifierFilter::resolve(KorvoViewKind::Other);
    // None of the lists above holds setCurrentCell, so it passes here only because the filter is
    // empty.
    EXPECT_TRUE(filter.any(KorvoNotifierEvent({Op::setCurrentCell})));
}

} // namespace
