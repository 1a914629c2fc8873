/*
 * Checks how typed panel texts become the command line for the box, without a window or a
 * connection. Texts go into a BottomSheetWidgetList through its setters, and sendBuildedMessage
 * turns them into either a command with its byte count or a problem text with an empty command.
 * The channel is not typed: the list takes it from the settings when it is constructed, so a
 * stored preference must be written before the list is made.
 */
#include "trace/bottom_sheet_widget_list.h"

#include "busdb/busdb_keys.h"
#include "support/temporary_settings.h"

#include <gtest/gtest.h>

using namespace velmar;

namespace {

// An empty cycle leaves the command without a suffix, while "0" is a cycle of its own and yields
// "//0".
struct CommandCase {
    const char* id;
    const char* data;
    const char* cycle;
    bool lin;
    const char* command;
};

BottomSheetWidgetList panelTexts(const char* id, const char* data, const char* cycle = "") {
    BottomSheetWidgetList texts;
    texts.setTransmitIdText(QString::fromLatin1(id));
    texts.setTransmitDataText(QString::fromLatin1(data));
    texts.setTransmitCycleText(QString::fromLatin1(cycle));
    return texts;
}

class TransmitCommandTest : public ::testing::Test {
protected:
    test::TemporarySettings settings;
};

} // namespace

// After the prefix and, for CAN, the channel come four lowercase hex digits of byte count, eight
// uppercase digits of ID, then the data. Ten bytes for 7DF thus give "000a", "000007DF" and the
// twenty data digits.
TEST_F(TransmitCommandTest, BuildsTheFrameCommandOfEachKind) {
    const CommandCase cases[] = {
        {"123", "AA-BB-CC-DD-EE-FF-AB-CD", "", false,
         "SEND_MESSAGEchannel0000800000123AABBCCDDEEFFABCD"},
        {"123", "AA-BB-CC-DD-EE-FF-AB-CD", "100", false,
         "SEND_MESSAGEchannel0000800000123AABBCCDDEEFFABCD//100"},
        {"123", "AA-BB", "0", false, "SEND_MESSAGEchannel0000200000123AABB//0"},
        // separated single digits are whole bytes
        {"7DF", "1-2-3", "", false, "SEND_MESSAGEchannel00003000007DF010203"},
        // without separators digits pair up, an odd count padded with a trailing 0
        {"7DF", "123", "", false, "SEND_MESSAGEchannel00002000007DF1230"},
        {"7DF", "00112233445566778899", "", false,
         "SEND_MESSAGEchannel0000a000007DF00112233445566778899"},
        {"1a0", "ab", "", false, "SEND_MESSAGEchannel00001000001A0AB"},
        {"12345678", "01", "", false, "SEND_MESSAGEchannel000011234567801"},
        {"3C", "01-02", "", true, "SEND_LIN_MESSAGE00020000003C0102"},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.command);
        const auto command = panelTexts(c.id, c.data, c.cycle).sendBuildedMessage(c.lin);
        ASSERT_TRUE(command.isValid()) << command.problem.toStdString();
        EXPECT_EQ(command.text, QLatin1String(c.command));
    }
}

// Bytes are counted after parsing, not as typed characters: three separated digits and six joined
// digits both make 3.
TEST_F(TransmitCommandTest, ByteCountIsTheFramesDataLength) {
    EXPECT_EQ(panelTexts("1", "1-2-3").sendBuildedMessage(false).byteCount, 3);
    EXPECT_EQ(panelTexts("1", "AABBCC").sendBuildedMessage(false).byteCount, 3);
}

TEST_F(TransmitCommandTest, ChannelComesFromTheSettingsAtStartAndFromTheChoice) {
    EXPECT_EQ(BottomSheetWidgetList().transmitChannel(), QLatin1String("channel0"));
    PrefService::setString(QString::fromLatin1(CAN_CHANNEL), QStringLiteral("channel1"));
    BottomSheetWidgetList texts = panelTexts("1", "01");
    // Reads as channel1, count 0001, ID 00000001, data 01.
    EXPECT_EQ(texts.sendBuildedMessage(false).text,
              QLatin1String("SEND_MESSAGEchannel100010000000101"));
    texts.setTransmitChannel(BottomSheetWidgetList::CHANNEL0);
    EXPECT_TRUE(texts.sendBuildedMessage(false).text.startsWith(u"SEND_MESSAGEchannel0"));
}

TEST_F(TransmitCommandTest, RefusesWhatCannotBeOneFrame) {
    struct Refused {
        const char* id;
        const char* data;
        bool lin;
        const char* problem;
    };
    const QString sixtyFiveBytes = QString(130, QLatin1Char('A'));
    // The table keeps bare pointers into this array and the next one, so both must live until the
    // loop has ended.
    const QByteArray longData = sixtyFiveBytes.toLatin1();
    const QByteArray thousandBytes = QByteArray(2000, 'A');
    const Refused cases[] = {
        {"", "01", false, "nothing to send"},
        {"123", "", false, "nothing to send"},
        {"123456789", "01", false, "Message ID 123456789 has more than 8 hex digits"},
        {"123", "AAB-CC", false, "\"AAB\" is not whole bytes: separate the data bytes with -"},
        {"3C", "01-02-03-04-05-06-07-08-09", true,
         "9 data bytes do not fit into one LIN frame (at most 8)"},
        {"123", longData.constData(), false,
         "65 data bytes do not fit into one CAN frame (at most 64)"},
        {"123", thousandBytes.constData(), false,
         "1,000 data bytes do not fit into one CAN frame (at most 64)"},
    };
    // A refusal has to leave the command text empty too, so that a caller ignoring the problem has
    // no partial frame to send.
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.problem);
        const auto command = panelTexts(c.id, c.data).sendBuildedMessage(c.lin);
        EXPECT_FALSE(command.isValid());
        EXPECT_TRUE(command.text.isEmpty());
        EXPECT_EQ(command.problem, QString::fromUtf8(c.problem));
    }
    // the largest frames still go
    EXPECT_TRUE(panelTexts("123", QString(128, QLatin1Char('A')).toLatin1().constData())
                    .sendBuildedMessage(false)
                    .isValid());
    // Eight bytes is the LIN limit itself; the nine in the table are the first count refused.
    EXPECT_TRUE(panelTexts("3C", "0102030405060708").sendBuildedMessage(true).isValid());
}
