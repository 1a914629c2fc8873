// The main page's frame tick: a burst of drawing requests is drawn at once and then once per tick.
#include "mainwindow/page_refresh_ticker.h"
#include "support/manual_timer_source.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velmar {
namespace {

using namespace std::chrono_literals;

TEST(PageRefreshTicker, AQuietRequestDrawsAtOnceAndABurstOncePerTick) {
    test::ManualTimerSource timers;
    PageRefreshTicker ticker(timers);
    QSignalSpy drawn(&ticker, &PageRefreshTicker::refreshDue);

    // Each step: the requests made, then the time that passes; the drawings counted after it.
    struct Step {
        int requests;
        std::chrono::milliseconds then;
        int drawings;
    };
    const Step steps[] = {
        {1, 0ms, 1},    // quiet: at once
        {999, 15ms, 1}, // within the tick: waits for its end
        {0, 1ms, 2},    // the tick ends: one drawing for all 999
        {0, 16ms, 2},   // the next tick ends with nothing asked
        {0, 100ms, 2},  // quiet
        {1, 0ms, 3},    // at once again
        {0, 16ms, 3},   // nothing more was asked
    };
    for (const Step& step : steps) {
        for (int r = 0; r < step.requests; ++r)
            ticker.request();
        timers.advance(step.then);
        EXPECT_EQ(drawn.count(), step.drawings) << "after " << step.requests << " requests";
    }
}

TEST(PageRefreshTicker, ARequestEachMillisecondIsDrawnEverySixteen) {
    test::ManualTimerSource timers;
    PageRefreshTicker ticker(timers);
    QSignalSpy drawn(&ticker, &PageRefreshTicker::refreshDue);
    for (int ms = 0; ms < 1000; ++ms) {
        ticker.request();
        timers.advance(1ms);
    }
    // Drawn at 0, 16, ..., 992 ms; the requests after 992 wait for the tick that ends at 1008.
    EXPECT_EQ(drawn.count(), 63);
    timers.advance(16ms);
    EXPECT_EQ(drawn.count(), 64);
}

} // namespace
} // namespace velmar
