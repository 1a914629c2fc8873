/*
 * Checks how raw frame values become the texts of a trace record, going from single helpers to a
 * whole record. Times are given in microseconds, and each helper is compared with literal texts,
 * including zero, negative and out-of-range input. The last tests pass a complete LiveFrame to the
 * relay line and to the record builder, where the same texts take fixed positions.
 */
#include "support/qt_print.h"
#include "trace/live_frame.h"
#include "trace/stored_record.h"
#include "trace/time_of_day.h"
#include "trace/trace_record.h"

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::trace_record;

// Whole milliseconds print three decimals, anything finer prints six. A negative time counts back
// from midnight: -1'000 lands on 23:59:59.999.
TEST(TraceRecordText, TimeOfDay) {
    const QList<std::pair<qint64, const char*>> cases{
        {3'723'004'005, "01:02:03.004005"},
        {3'723'004'000, "01:02:03.004"},
        {0, "00:00:00.000"},
        {250'000, "00:00:00.250"},
        {86'399'999'999, "23:59:59.999999"},
        {86'400'000'000 + 1'000'000, "00:00:01.000"}, // whole days dropped
        {-1'000, "23:59:59.999"},                     // back from midnight
    };
    for (const auto& [micros, text] : cases)
        EXPECT_EQ(timeOfDayText(micros), text) << micros;
}

// The part is cut, not rounded, so 999 microseconds give 0. Negative times are first brought into
// the day: -86'400'250'000 plus two days is 86'399'750'000, hence 750.
TEST(TraceRecordText, MillisecondPartOfATimeOfDay) {
    const QList<std::pair<qint64, int>> cases{
        {3'723'004'005, 4},    {250'000, 250},      {999, 0},
        {86'399'999'999, 999}, {86'400'007'000, 7}, // whole days dropped
        {-1'000, 999},                              // 23:59:59.999
        {-86'400'250'000, 750}                      // 23:59:59.750 the day before
    };
    for (const auto& [micros, millis] : cases)
        EXPECT_EQ(time_of_day::millisecondPart(micros), millis) << micros;
}

TEST(TraceRecordText, DataBuilders) {
    const QList<qint64> data{0x0A, 0xFF, 0x00, 0x01, 0x05, 0x41};
    EXPECT_EQ(buildMessageDataString(data), "0A-FF-00-01-05-41");
    EXPECT_EQ(buildMessageDataIntegerString(data), "10-255-0-1-5-65");
    // Binary texts have at least two digits and no further padding: 0 gives "00", 1 gives "01",
    // but 5 gives "101".
    EXPECT_EQ(buildMessageDataBinaryString(data), "1010-11111111-00-01-101-1000001");
    EXPECT_EQ(buildMessageAsciiDataString(QList<qint64>{0x41, 0x42}), "A-B");
    const QList<qint64> noAnswer{0x4E, 0x4F, 0x41, 0x4E, 0x53, 0x57, 0x45, 0x52};
    EXPECT_EQ(buildMessageDataString(noAnswer), NOANSWER_HEX);
    EXPECT_EQ(buildMessageAsciiDataString(noAnswer), "");
    EXPECT_EQ(buildMessageDataString({}), "");
    EXPECT_EQ(buildMessageDataBinaryString({}), "");
    // Values outside a byte are taken modulo 256, never read beyond a table.
    EXPECT_EQ(buildMessageDataString(QList<qint64>{0x1FF, -1}), "FF-FF");
}

TEST(TraceRecordText, IdentifierKeyAndLinBaudRate) {
    EXPECT_EQ(identifierKey(0x5, true, 1), "0x05(RX1)");
    EXPECT_EQ(identifierKey(0x5, false, 0), "0x05(TX0)");
    EXPECT_EQ(identifierKey(0x18FEF100, true, 0), "0x18FEF100(RX0)");
    EXPECT_EQ(linBaudRateText(520, 19200), "19230.77 (0.31%)");
    // A zero in either argument gives an empty text, so nothing is divided by it.
    EXPECT_EQ(linBaudRateText(0, 19200), "");
    EXPECT_EQ(linBaudRateText(520, 0), "");
}

TEST(TraceRecordText, RelayLine) {
    LiveFrame frame;
    frame.identifier = 0x1A0;
    frame.received = true;
    frame.timeOfDayMicros = 1'234'567;
    frame.data = {0x01, 0x02, 0x03};
    QByteArray text = "before\n";
    // The line is appended and text already in the buffer stays. With the data hidden, both
    // slashes and the line end remain, so the line keeps its three parts.
    live_frame::appendRelayLine(frame, text);
    EXPECT_EQ(text, "before\n0x1A0(RX0)/00:00:01.234567/01 02 03\n");
    frame.dataShown = false;
    text.clear();
    live_frame::appendRelayLine(frame, text);
    EXPECT_EQ(text, "0x1A0(RX0)/00:00:01.234567/\n");
}

TEST(TraceRecordText, LiveFrameFields) {
    LiveFrame frame;
    frame.timeOfDayMicros = 3'723'004'005;
    frame.deltaMicros = 250'000;
    frame.timeStamp = 1'000'000;
    frame.identifier = 0x18FEF100;
    frame.channel = 1;
    frame.messageIndex = 7;
    frame.data = {0x0A, 0xFF, 0x00, 0x41};
    // Each call uses a new builder, so nothing carries over from the first frame to the second.
    const auto textsOf = [](const LiveFrame& f) {
        StoredRecordBuilder builder(0);
        return builder.frame(f, {}).fields();
    };
    // Built from single characters because the text contains a zero character, at which a plain C
    // string would end.
    const QString ascii =
        QString(QChar(0x0A)) + u'-' + QChar(0xFF) + u'-' + QChar(0) + QStringLiteral("-A");
    const TraceRecord shown = textsOf(frame);
    EXPECT_EQ(shown, (TraceRecord{"TRACEDATA", "01:02:03.004005", "0x18FEF100(TX1)", "0A-FF-00-41",
                                  "7", ascii, "4", "00:00:00.250", "1000000", "", "", "", "", "",
                                  "10-255-0-65", "1010-11111111-00-1000001", ""}));

    // A receive error keeps its byte count but none of its data texts; LIN texts take their
    // positions.
    frame.dataShown = false;
    // The five texts fill positions 9 to 13, counted from 0, which are empty for the first frame.
    frame.linTexts = {"750us", "19230.77 (0.31%)", "1300us", "500us", "08"};
    const TraceRecord error = textsOf(frame);
    EXPECT_EQ(error, (TraceRecord{"TRACEDATA", "01:02:03.004005", "0x18FEF100(TX1)", "", "7", "",
                                  "4", "00:00:00.250", "1000000", "750us", "19230.77 (0.31%)",
                                  "1300us", "500us", "08", "", "", ""}));
}
