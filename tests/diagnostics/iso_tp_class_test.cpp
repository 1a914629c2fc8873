/*
 * Feeds hand-built frames to the receiver and compares the payload it puts together, for single,
 * first and consecutive frames in the classic, LIN and CAN FD layouts. Each test passes whole
 * frame lists through the fixture's feed helper, which polls the finished state after each frame
 * and resets the receiver once a message is taken. An empty optional therefore means that no
 * message finished, which differs from a finished message of length zero. Receiver state carries
 * over between feed calls within one test.
 */
#include "diagnostics/iso_tp_class.h"

#include "busdb/busdb_keys.h"
#include "support/temporary_settings.h"

#include <gtest/gtest.h>

namespace velmar {
namespace {

using Frame = QList<int>;

class IsoTpClassTest : public ::testing::Test {
protected:
    // Feeds the frames as the dispatcher does; returns the message once one is finished.
    std::optional<QList<int>> feed(const QList<Frame>& frames) {
        // If several messages finish in one call, the last one wins.
        std::optional<QList<int>> message;
        for (const Frame& frame : frames) {
            receiver.IsoTp_receive(frame);
            if (receiver.getIsoTpFinischState()) {
                message = receiver.totalReceivedByted();
                receiver.isoTpInit();
            }
        }
        return message;
    }

    // Declared before the receiver, so the temporary settings exist when it is constructed and
    // outlive it.
    test::TemporarySettings settings;
    IsoTpClass receiver;
};

TEST_F(IsoTpClassTest, SingleFrameOfEightBytesCompletesAndShorterFramesAreIgnored) {
    EXPECT_FALSE(feed({{0x03, 0x62, 0xF1, 0x90, 0, 0, 0}}));
    EXPECT_EQ(feed({{0x03, 0x62, 0xF1, 0x90, 0, 0, 0, 0}}), (QList<int>{0x62, 0xF1, 0x90}));
}

TEST_F(IsoTpClassTest, FirstAndConsecutiveFrameLeaveTheFillBytesOut) {
    // Length 0x00A is 10: six bytes come from the first frame and four from the next, so the three
    // 0xAA bytes are fill.
    EXPECT_EQ(feed({{0x10, 0x0A, 0x62, 0xF1, 0x90, 0x41, 0x42, 0x43},
                    {0x21, 0x44, 0x45, 0x46, 0x47, 0xAA, 0xAA, 0xAA}}),
              (QList<int>{0x62, 0xF1, 0x90, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47}));
}

TEST_F(IsoTpClassTest, WrongSequenceDropsTheMessageUntilTheNextFirstFrame) {
    const Frame first{0x10, 0x0A, 0x62, 0xF1, 0x90, 0x41, 0x42, 0x43};
    // 0x22 arrives where 0x21 is due; the 0x21 after it must not resume the dropped message.
    EXPECT_FALSE(feed({first, {0x22, 1, 2, 3, 4, 5, 6, 7}, {0x21, 1, 2, 3, 4, 5, 6, 7}}));
    EXPECT_EQ(receiver.state(), isotpStates_t::iSOTP_IDLE);
    EXPECT_TRUE(feed({first, {0x21, 1, 2, 3, 4, 5, 6, 7}}));
}

TEST_F(IsoTpClassTest, SequenceNumberWrapsFromFToZero) {
    // 6 + 16 * 7 = 118 bytes: the 16th consecutive frame carries sequence nibble 0.
    QList<Frame> frames{{0x10, 118, 0, 1, 2, 3, 4, 5}};
    // Fifteen consecutive frames give 6 + 15 * 7 = 111 bytes, so the message can only finish if
    // the 16th, with first byte 0x20, is accepted.
    for (int n = 1; n <= 16; ++n)
        frames.append({0x20 | (n & 0x0F), 9, 9, 9, 9, 9, 9, 9});
    const auto message = feed(frames);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->size(), 118);
}

TEST_F(IsoTpClassTest, LinFramesCarryTheNodeAddressFirst) {
    PrefService::setString(QLatin1String(CAN_LIN), QLatin1String(LIN_VARIANT));
    EXPECT_EQ(feed({{0x01, 0x03, 0x62, 0xF1, 0x90, 0xFF, 0xFF, 0xFF}}),
              (QList<int>{0x62, 0xF1, 0x90}));
    // The address takes one byte of every frame, so the 12 bytes arrive as 5 + 6 + 1.
    EXPECT_EQ(feed({{0x01, 0x10, 0x0C, 1, 2, 3, 4, 5},
                    {0x01, 0x21, 6, 7, 8, 9, 10, 11},
                    {0x01, 0x22, 12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}),
              (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(IsoTpClassTest, CanFdFramesCarryTheirOwnLength) {
    Frame first{0x10, 100};
    Frame consecutive{0x21};
    for (int i = 0; i < 62; ++i)
        first.append(i);
    // The first frame holds 62 bytes, so 38 of these 63 are payload and the rest is 0xCC fill.
    for (int i = 62; i < 125; ++i)
        consecutive.append(i < 100 ? i : 0xCC);
    const auto message = feed({first, consecutive});
    ASSERT_TRUE(message);
    EXPECT_EQ(message->size(), 100);
    EXPECT_EQ(message->last(), 99);
    // The long single frame: length 0 in the PCI, the length in the next byte.
    Frame single{0x00, 20};
    for (int i = 0; i < 62; ++i)
        single.append(i);
    EXPECT_EQ(feed({single})->size(), 20);
}

TEST_F(IsoTpClassTest, TheTwoHundredFiftiethConsecutiveFrameGivesUp) {
    // After 249 consecutive frames 6 + 249 * 7 = 1749 bytes are in, one short, so the 250th would
    // have completed the message.
    QList<Frame> frames{{0x16, 0xD6, 0, 0, 0, 0, 0, 0}}; // 1750 bytes
    for (int n = 1; n <= 250; ++n)
        frames.append({0x20 | (n & 0x0F), 0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(feed(frames));
    EXPECT_EQ(receiver.state(), isotpStates_t::iSOTP_IDLE);
}

TEST_F(IsoTpClassTest, FirstFrameLongerThanItsLengthCompletesAtTheNextConsecutiveFrame) {
    EXPECT_EQ(feed({{0x10, 0x03, 1, 2, 3, 4, 5, 6}, {0x21, 7, 7, 7, 7, 7, 7, 7}}),
              (QList<int>{1, 2, 3}));
    // Length zero still finishes, with an empty list rather than no message.
    EXPECT_EQ(feed({{0x10, 0x00, 1, 2, 3, 4, 5, 6}, {0x21, 7, 7, 7, 7, 7, 7, 7}}), QList<int>{});
}

// Lengths that point past the frame or past the work buffer are refused, never copied.
TEST_F(IsoTpClassTest, LengthsBeyondTheFrameAreIgnored) {
    EXPECT_TRUE(feed({{0x07, 1, 2, 3, 4, 5, 6, 7}})); // exactly the bytes that follow
    // The second byte announces 200 bytes where only six follow.
    EXPECT_FALSE(feed({{0x00, 200, 1, 2, 3, 4, 5, 6}}));
    EXPECT_EQ(receiver.state(), isotpStates_t::iSOTP_IDLE);

    PrefService::setString(QLatin1String(CAN_LIN), QLatin1String(LIN_VARIANT));
    receiver.isoTpInit();
    EXPECT_FALSE(feed({{0x01, 0x08, 1, 2, 3, 4, 5, 6}})); // 8 announced, 6 carried
    EXPECT_EQ(receiver.state(), isotpStates_t::iSOTP_IDLE);
}

TEST_F(IsoTpClassTest, FlowControlAndUnknownTypesAreIgnored) {
    EXPECT_FALSE(feed({{0x30, 0, 0, 0, 0, 0, 0, 0}, {0x40, 0, 0, 0, 0, 0, 0, 0}}));
    EXPECT_FALSE(feed({{0x21, 1, 2, 3, 4, 5, 6, 7}})); // outside a message
}

} // namespace
} // namespace velmar
