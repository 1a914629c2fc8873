/*
 * Posts events to an event manager under a manual timer source and checks which of them reach
 * their handler, and when. Each handler writes into a string list owned by the test or its
 * fixture, so the content and order of that list record what passed. The fixture calls init()
 * before a test body posts anything, and open windows close when the test advances the timers.
 * Later tests attach the event manager to a state manager, so that refused moves, row drags and
 * column filter edits take the same path.
 */
#include "grid/korvo_grid_event.h"
#include "grid/korvo_grid_event_manager.h"
#include "grid_fixture.h"
#include "support/manual_timer_source.h"

#include <gtest/gtest.h>

using namespace velmar;
using namespace std::chrono_literals;

namespace {

// A filter edit as the column filter posts it: debounced by 300 ms.
class FilterEditEvent : public KorvoGridEvent {
public:
    // The list is kept by reference and must outlive the event, which can wait in the manager
    // while its window is open.
    FilterEditEvent(QString value, QStringList& applied)
        : KorvoGridEvent(KorvoGridEventType::debounce, 300ms), _value(std::move(value)),
          _applied(applied) {}
    void handler(KorvoGridStateManager&) override { _applied.append(_value); }

private:
    QString _value;
    QStringList& _applied;
};

class RecordedEvent : public KorvoGridEvent {
public:
    // The window is optional because a normal event may carry none, as in the handler test below.
    RecordedEvent(KorvoGridEventType type, std::optional<std::chrono::milliseconds> window,
                  QString name, QStringList& handled)
        : KorvoGridEvent(type, window), _name(std::move(name)), _handled(handled) {}
    void handler(KorvoGridStateManager&) override { _handled.append(_name); }

private:
    QString _name;
    QStringList& _handled;
};

struct EventManagerTest : ::testing::Test {
    KorvoGridStateManager manager{velmar::testing::gridColumns(),
                                  velmar::testing::gridRows({"a", "b"})};
    test::ManualTimerSource timers;
    // Built from the two members above, so it has to stay declared after them; it is then also
    // destroyed first.
    KorvoGridEventManager events{manager, timers};
    QStringList handled;

    EventManagerTest() { events.init(); }

    void post(KorvoGridEventType type, std::chrono::milliseconds window, const QString& name) {
        events.addEvent(std::make_shared<RecordedEvent>(type, window, name, handled));
    }
};

} // namespace

TEST_F(EventManagerTest, LeadingThrottleTakesTheFirstOfEachWindow) {
    post(KorvoGridEventType::throttleLeading, 10ms, "first");
    timers.advance(3ms);
    // Refused for good, not postponed: it is still missing from the list after the window has
    // closed.
    post(KorvoGridEventType::throttleLeading, 10ms, "3 ms later");
    EXPECT_EQ(handled, QStringList{"first"});
    timers.advance(9ms); // 12 ms after the first: its window has closed
    post(KorvoGridEventType::throttleLeading, 10ms, "12 ms later");
    EXPECT_EQ(handled, (QStringList{"first", "12 ms later"}));
}

TEST_F(EventManagerTest, TrailingThrottlePassesTheLatestWhenTheWindowCloses) {
    post(KorvoGridEventType::throttleTrailing, 10ms, "1");
    timers.advance(4ms);
    post(KorvoGridEventType::throttleTrailing, 10ms, "2");
    EXPECT_TRUE(handled.isEmpty());
    // 4 + 6 ms is 10 ms after "1". The window counts from the first event; if "2" had restarted
    // it, it would close at 14 ms.
    timers.advance(6ms);
    EXPECT_EQ(handled, QStringList{"2"});
}

TEST_F(EventManagerTest, DebounceFiltersOncePerPauseInTyping) {
    QStringList applied;
    const auto type = [&](const QString& text) {
        events.addEvent(std::make_shared<FilterEditEvent>(text, applied));
    };
    type("a");
    timers.advance(100ms);
    type("ab");
    timers.advance(100ms);
    type("abc");
    // "abc" came at 200 ms, so its pause ends at 500 ms. This stops at 499 ms, one short, and also
    // shows that "a" and "ab" were replaced.
    timers.advance(299ms);
    EXPECT_TRUE(applied.isEmpty());
    timers.advance(1ms);
    EXPECT_EQ(applied, QStringList{"abc"});

    applied.clear();
    type("a");
    timers.advance(301ms); // a pause after "a"
    type("ab");
    timers.advance(50ms);
    type("abc");
    timers.advance(300ms);
    EXPECT_EQ(applied, (QStringList{"a", "abc"}));
}

TEST_F(EventManagerTest, NormalEventsPassAtOnceInOrderAndEventsPostedByAHandlerRunAfterIt) {
    class Poster : public KorvoGridEvent {
    public:
        Poster(KorvoGridEventManager& events, QStringList& handled)
            : _events(events), _handled(handled) {}
        void handler(KorvoGridStateManager&) override {
            // Posted before "poster" is appended, yet expected after it: an event added from
            // inside a handler waits until that handler returns.
            _events.addEvent(std::make_shared<RecordedEvent>(KorvoGridEventType::normal,
                                                             std::nullopt, "posted", _handled));
            _handled.append("poster");
        }

    private:
        KorvoGridEventManager& _events;
        QStringList& _handled;
    };
    events.addEvent(std::make_shared<Poster>(events, handled));
    EXPECT_EQ(handled, (QStringList{"poster", "posted"}));
}

TEST_F(EventManagerTest, ListenerSeesEveryEventUnthrottledIncludingRefusedMoves) {
    QList<KorvoMoveDirection> refused;
    int seen = 0;
    const QMetaObject::Connection connection = events.listener([&](const KorvoGridEvent& event) {
        ++seen;
        if (auto* cannot = dynamic_cast<const KorvoGridCannotMoveCurrentCellEvent*>(&event))
            refused.append(cannot->direction);
    });
    post(KorvoGridEventType::throttleLeading, 10ms, "1");
    post(KorvoGridEventType::throttleLeading, 10ms, "2");
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(handled, QStringList{"1"});

    // Arrow Up on row 0: the move is refused and said so.
    manager.setEventManager(&events);
    // A move needs a current cell to start from; this one is in the first of two rows.
    manager.setCurrentCell(manager.rowList()[0]->cell("name"), 0);
    manager.moveCurrentCell(KorvoMoveDirection::up);
    EXPECT_EQ(refused, QList<KorvoMoveDirection>{KorvoMoveDirection::up});
    EXPECT_EQ(manager.currentRowIdx(), 0);
    // Goes from row 0 to row 1 and adds nothing to the refused list.
    manager.moveCurrentCell(KorvoMoveDirection::down);
    manager.moveCurrentCell(KorvoMoveDirection::down); // row 1 is the last
    EXPECT_EQ(refused,
              (QList<KorvoMoveDirection>{KorvoMoveDirection::up, KorvoMoveDirection::down}));
    EXPECT_EQ(manager.currentRowIdx(), 1);
    // The callback captures two locals by reference, while the event manager belongs to the
    // fixture and lives longer, so the connection ends here.
    QObject::disconnect(connection);
}

TEST_F(EventManagerTest, DisposeEndsOpenWindowsWithoutPassingAndRefusesLaterEvents) {
    post(KorvoGridEventType::debounce, 300ms, "pending");
    events.dispose();
    timers.advance(1s);
    post(KorvoGridEventType::normal, 0ms, "late");
    EXPECT_TRUE(handled.isEmpty());
}

TEST_F(EventManagerTest, DragDropEventMovesRowsOnlyWhenHandled) {
    KorvoGridStateManager rowsManager(velmar::testing::gridColumns(),
                                      velmar::testing::gridRows({"a", "b", "c"}));
    KorvoGridEventManager rowEvents(rowsManager, timers);
    // Creating the event moves nothing. Row "a" goes from index 0 to index 2 once the event is
    // added after init().
    const auto event =
        std::make_shared<KorvoGridDragRowsEvent>(std::vector{rowsManager.rowList()[0]}, 2);
    EXPECT_EQ(velmar::testing::shownNames(rowsManager), "a,b,c");
    rowEvents.init();
    rowEvents.addEvent(event);
    EXPECT_EQ(velmar::testing::shownNames(rowsManager), "b,c,a");
}

TEST_F(EventManagerTest, ColumnFilterEditsAreDebouncedPerColumnAndDroppedForARemovedColumn) {
    manager.setEventManager(&events);
    const auto edit = [&](const QString& field, const QString& text) {
        KorvoColumn* column = nullptr;
        for (KorvoColumn* each : manager.columnList().originalList())
            column = each->field == field ? each : column;
        // Every edit asks for the same 300 ms, so only the column tells the windows apart.
        events.addEvent(std::make_shared<KorvoGridChangeColumnFilterEvent>(
            column, KorvoFilterTypes::contains(), text, 300ms));
    };
    edit("name", "a");
    timers.advance(100ms);
    edit("data", "x"); // another column's window: "a" still passes
    timers.advance(200ms);
    // At 300 ms the window of "a" has closed, while that of "x", opened at 100 ms, runs until 400
    // ms.
    ASSERT_EQ(manager.filterRows().size(), 1u);
    EXPECT_EQ(manager.filterRows()[0].column, "name");
    timers.advance(100ms);
    EXPECT_EQ(manager.filterRows().size(), 2u);

    edit("dlc", "1");
    // The fixture puts "dlc" second, hence index 1. It is removed with its edit still pending, and
    // the filter count stays at two when the window ends.
    KorvoColumn* dlc = manager.columnList().originalList()[1];
    manager.removeColumns({dlc});
    timers.advance(300ms);
    EXPECT_EQ(manager.filterRows().size(), 2u);
}
