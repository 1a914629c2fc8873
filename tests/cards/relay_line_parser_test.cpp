/*
 * Checks how relay text turns into frames. RelayLineBuffer cuts received bytes at line ends and
 * keeps an unfinished rest for the next append(); parseLine() then reads one whole line of
 * identifier, flags, time and data. A malformed line gives an empty result, so callers test it
 * before use, while a bad data token does not reject its line. The last test runs both steps on
 * random text.
 */
#include "cards/relay_line_parser.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace velmar;
using relay_line_parser::parseLine;

TEST(RelayLineParser, ReadsIdentifierFlagsTimeAndData) {
    const auto line =
        parseLine(QStringLiteral("0x1A0(RX0)/12:03:44.512034/11 22 33 44 55 66 77 88"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->identifier, 0x1A0);
    EXPECT_EQ(line->flagText, "RX0");
    EXPECT_EQ(line->channel(), 0);
    EXPECT_EQ(line->timeText, "12:03:44.512034");
    // 43424 s are 43,424,512,034 microseconds, too many for 32 bits, hence the LL factor.
    EXPECT_EQ(line->microsOfDay, (12 * 3600 + 3 * 60 + 44) * 1'000'000LL + 512034);
    EXPECT_EQ(line->data, QByteArray::fromHex("1122334455667788"));

    const auto tx = parseLine(QStringLiteral("0x1a0(TX1)/00:00:01.5/ff"));
    ASSERT_TRUE(tx);
    EXPECT_EQ(tx->identifier, 0x1A0);
    EXPECT_EQ(tx->channel(), 1);
    // The digits after the point are a fraction: .5 is 500,000 microseconds, not 5.
    EXPECT_EQ(tx->microsOfDay, 1'500'000);
    EXPECT_EQ(tx->data, QByteArray::fromHex("ff"));
}

TEST(RelayLineParser, EmptyDataIsNoAnswerAndBadTokensAreZero) {
    // G1 is no hex number and gives 00; 1FF is too big for a byte and gives ff.
    EXPECT_EQ(parseLine(QStringLiteral("0x7FF(RX0)/12:00:00.000/"))->data, "NOANSWER");
    EXPECT_EQ(parseLine(QStringLiteral("0x7FF(RX0)/12:00:00.000/G1 1FF"))->data,
              QByteArray::fromHex("00ff"));
    // Fields between the time and the last field are ignored.
    EXPECT_EQ(parseLine(QStringLiteral("0x7FF(RX0)/12:00:00/extra/01"))->data,
              QByteArray::fromHex("01"));
}

TEST(RelayLineParser, MalformedLinesAreRejected) {
    // The first text lacks the slash before the data. With that slash and nothing behind it, the
    // line would be valid and mean no answer.
    for (const char* text : {"0x1A0(RX0)/12:00:00.000", "1A0(RX0)/12:00:00/01", "0x1A0/12:00:00/01",
                             "0xZZ(RX0)/12:00:00/01", "0x1A0(RX0)/noon/01",
                             "0x1A0(RX0)/25:00:00/01", "0x1A0(RX0)/12:00:00.1234567/01", ""})
        EXPECT_FALSE(parseLine(QString::fromLatin1(text))) << text;
}

TEST(RelayLineBuffer, JoinsALineSplitAcrossChunks) {
    RelayLineBuffer buffer;
    EXPECT_TRUE(buffer.append("0x1A0(RX0)/12:00:00/11 2").isEmpty());
    EXPECT_EQ(buffer.append("2 33\n0x1A1(RX0)/12:00:00/44\n0x1"),
              QStringList({"0x1A0(RX0)/12:00:00/11 22 33", "0x1A1(RX0)/12:00:00/44"}));
    EXPECT_EQ(buffer.pendingSize(), 3);
}

TEST(RelayLineBuffer, DropsAPartialLineThatNeverEnds) {
    RelayLineBuffer buffer;
    // One byte over the limit drops the whole partial line, and the next line is read normally.
    buffer.append(QByteArray(RelayLineBuffer::MAX_PARTIAL_LINE + 1, 'x'));
    EXPECT_EQ(buffer.pendingSize(), 0);
    EXPECT_EQ(buffer.append("y\n"), QStringList({"y"}));
}

TEST(RelayLineParser, RandomTextNeverBreaksTheParser) {
    QRandomGenerator random(11);
    // Characters of real lines, line ends included, bring the random text closer to valid input.
    const QString alphabet = QStringLiteral("0x1A(RXT)/:. \nG9f-");
    RelayLineBuffer buffer;
    for (int round = 0; round < 5000; ++round) {
        QString text;
        for (int i = random.bounded(60); i > 0; --i)
            text.append(alphabet[random.bounded(int(alphabet.size()))]);
        for (const QString& line : buffer.append(text.toLatin1()))
            if (const auto relay = parseLine(line))
                EXPECT_GE(relay->identifier, 0);
    }
}
