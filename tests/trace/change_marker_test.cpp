/*
 * Checks how dash-separated frame data is compared with the data seen before it, and how the
 * differing positions are reported. The static changedPositions does the bare comparison of two
 * texts, while markLive and markLoaded compare against state kept per record key, so the order of
 * calls within a test matters. changeBits takes no key and is read right after the markLive call
 * it describes; countdown is looked up by key.
 */
#include "trace/change_marker.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace velmar;

TEST(ChangeMarker, ChangedPositionsComparePieceByPieceUpToTheShorterText) {
    // Positions count from zero and are joined by slashes. An empty text still has one empty
    // piece, so "" against "0A" differs at 0.
    struct Case {
        const char* data;
        const char* previous;
        const char* changes;
    };
    const Case cases[] = {
        {"11-22-33", "11-23-33", "1"},
        {"0A-0B-0C-0D", "1A-0B-1C-0E", "0/2/3"},
        {"11-22", "11-23-33", "1"}, // positions beyond the shorter text are not compared
        {"11-22-33", "11-22", ""},
        {"1-22", "01-22", "0"}, // pieces of other lengths differ
        {"AA", "aa", "0"},
        {"01-", "01-02", "1"}, // an empty last piece
        {"", "0A", "0"},
        {"", "", ""},
        // as frames write their data: two digits a byte
        {"0A-0B-0C", "0A-1B-0C", "1"},
        {"0A-0B-0C", "0A-0B-0D", "2"},
        {"0A-0B", "0A-1B-0C", "1"},
        {"0A-0B-0C", "0A-0C", "1"},
        {"0A-0B-0C-0D-0E-0F-10-11-12-13-14-15", "0A-0B-0C-0D-0E-0F-10-11-12-13-04-05", "10/11"},
        // texts that only look like it
        {"--", "01", "0"},
        {"0A-0B", "0A--B", "1"},
        {"0A-0B", "0A-B-", "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChangeMarker::changedPositions(c.data, c.previous), QByteArray(c.changes))
            << c.data << " / " << c.previous;
}

TEST(ChangeMarker, LiveFramesMarkOnlyWithAMillisecondPartAndCountDown) {
    ChangeMarker marker;
    EXPECT_EQ(marker.markLive("0x1A0(RX0)", "11-22", "00:00:00.100"), QByteArrayView());
    EXPECT_EQ(marker.markLive("0x1A0(RX0)", "11-23", "00:00:00.100"), QByteArrayView("1"));
    EXPECT_EQ(marker.changeBits(), quint64(0b10));
    EXPECT_EQ(marker.countdown("0x1A0(RX0)"), 30); // 3000 ms / 100 ms
    // Byte 0 does change here, but the delta's millisecond part is .000, so a live frame gets no
    // mark.
    EXPECT_EQ(marker.markLive("0x1A0(RX0)", "12-23", "00:00:01.000"), QByteArrayView());
    // The key includes the direction suffix, so this is a first frame with nothing to compare
    // against.
    EXPECT_EQ(marker.markLive("0x1A0(TX0)", "12-23", "00:00:00.100"), QByteArrayView());
    // A loaded record is marked even with a whole-second delta, unlike the live frame above; its
    // countdown is 0.
    EXPECT_EQ(marker.markLoaded("0x1A0(RX0)", "13-23", "00:00:01.000"), QByteArrayView("0"));
    EXPECT_EQ(marker.countdown("0x1A0(RX0)"), 0);
}

TEST(ChangeMarker, ChangeBitsHoldPositionsBelow64Only) {
    QByteArray before = "00", after = "01";
    // Builds 65 pieces, positions 0 to 64, one more than a quint64 has bits.
    for (int i = 1; i < 65; ++i) {
        before += "-00";
        after += i == 64 ? "-01" : "-00";
    }
    ChangeMarker marker;
    marker.markLive("0x1A0(RX0)", before, "00:00:00.010");
    EXPECT_EQ(marker.markLive("0x1A0(RX0)", after, "00:00:00.010"), QByteArrayView("0/64"));
    // No value means the changes do not fit the bits and the text must be used; 0 below means that
    // nothing changed.
    EXPECT_EQ(marker.changeBits(), std::nullopt);
    EXPECT_EQ(marker.markLive("0x1A0(RX0)", after, "00:00:00.010"), QByteArrayView());
    EXPECT_EQ(marker.changeBits(), quint64(0));
}

TEST(ChangeMarker, PositionsOfLongDataAreWrittenInDecimal) {
    QByteArrayList before(120, "00"), after(120, "00");
    for (const int position : {9, 10, 99, 100, 119})
        after[position] = "01";
    EXPECT_EQ(ChangeMarker::changedPositions(after.join('-'), before.join('-')),
              QByteArray("9/10/99/100/119"));
}

TEST(ChangeMarker, AFrameGivesItsDeltaTimeAsMillisecondsAndMarksAsItsTextWould) {
    // Each marker remembers the data it was last given, so the two forms need separate markers to
    // see the same history.
    ChangeMarker byText, byMillis;
    // The number is the part within the second, not the whole delta: 1.000 s gives 0, and .007123
    // gives 7 with the further digits dropped.
    for (const auto& [data, deltaText, deltaMillis] :
         {std::tuple{"11-22", "00:00:00.100", 100}, std::tuple{"11-23", "00:00:00.100", 100},
          std::tuple{"12-23", "00:00:01.000", 0}, std::tuple{"13-24", "00:00:00.007123", 7}}) {
        EXPECT_EQ(byMillis.markLive("0x1A0(RX0)", data, deltaMillis),
                  byText.markLive("0x1A0(RX0)", data, deltaText))
            << data;
        EXPECT_EQ(byMillis.changeBits(), byText.changeBits()) << data;
        EXPECT_EQ(byMillis.countdown("0x1A0(RX0)"), byText.countdown("0x1A0(RX0)")) << data;
    }
    EXPECT_EQ(byMillis.countdown("0x1A0(RX0)"), 428); // 3000 ms / 7 ms
    EXPECT_EQ(ChangeMarker::countdownForMillis(7), 428);
    // Zero milliseconds must give 0 rather than divide by zero.
    EXPECT_EQ(ChangeMarker::countdownForMillis(0), 0);
}

// Random identifiers must not grow the marker's state without bound: it keeps the most recently
// seen record keys, and a forgotten key's next frame counts as its first.
TEST(ChangeMarker, KeepsTheStateOfTheMostRecentKeysOnly) {
    ChangeMarker marker;
    marker.markLive("0x1A0(RX0)", "11", "00:00:00.100");
    marker.markLive("0x5(RX0)", "11", "00:00:00.100");
    // The inclusive bound adds one key more than is kept, enough to push out 0x1A0.
    for (qsizetype i = 0; i <= IDENTIFIERS_KEPT; ++i) {
        const QByteArray key = "0x" + QByteArray::number(0x10000 + i, 16) + "(RX0)";
        marker.markLive(key, "00", "00:00:00.100");
        marker.markLive(key, "01", "00:00:00.100"); // a change sets a countdown
        // Seeing 0x5 again halfway makes it newer than the first half of the keys, so it outlasts
        // 0x10000 although it was added earlier.
        if (i == IDENTIFIERS_KEPT / 2)
            marker.markLive("0x5(RX0)", "11", "00:00:00.100");
    }
    EXPECT_EQ(marker.markLive("0x1A0(RX0)", "22", "00:00:00.100"), QByteArrayView());
    EXPECT_EQ(marker.markLive("0x5(RX0)", "22", "00:00:00.100"), QByteArrayView("0"));
    // A forgotten key has no countdown at all, which differs from a known key whose countdown is
    // 0.
    EXPECT_EQ(marker.countdown("0x10000(RX0)"), std::nullopt);
    EXPECT_EQ(marker.countdown("0x" + QByteArray::number(0x10000 + IDENTIFIERS_KEPT, 16) + "(RX0)"),
              30);
}
