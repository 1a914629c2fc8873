/*
 * Drives the transmit panel as a user would and compares what a fake box receives over a real port
 * connection. Typed or copied texts pass from the fields through send() to the port, and the box's
 * growing command list is read from the position noted before the send. Refusals are seen from the
 * other side: no new command, and a toast on the panel's window. The last tests need no
 * connection: one sends with a null or unopened port, the other fills the box information page.
 */
#include "trace/ui/transmit_panel.h"

#include "busdb/busdb_keys.h"
#include "shell/ui/show_toast.h"
#include "support/box_port_over_tcp.h"
#include "support/temporary_app_data.h"
#include "support/temporary_settings.h"
#include "trace/ui/velmar_box_info_page.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmar;

namespace {

// Without a current toast this gives an empty string, so a missing toast fails the comparison
// instead of dereferencing null.
QString toastText(const QWidget& widget) {
    const ShowToast* toast = ShowToast::current(widget.window());
    return toast ? toast->text() : QString();
}

// The panel with its box port's far end at the fake box.
class TransmitPanelTest : public ::testing::Test {
protected:
    // A fatal failure inside connect() would only leave that helper; the wrapper makes it fatal
    // here as well, and the test body is then skipped.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(link.connect()); }

    // Sends what the fields hold, as typed, and returns the commands the box received.
    QList<QByteArray> sendTyped(TransmitPanel& panel, const char* id, const char* data,
                                const char* cycle = "", int waitMs = 2000) {
        // The box keeps the commands of earlier sends, so only those from this index on belong to
        // this call.
        const qsizetype before = link.box.commands().size();
        panel.idField()->clear();
        panel.dataField()->clear();
        panel.cycleField()->clear();
        // Key clicks pass through the field's input handling one character at a time, which
        // setting the text directly would not exercise.
        QTest::keyClicks(panel.idField(), QLatin1String(id));
        QTest::keyClicks(panel.dataField(), QLatin1String(data));
        QTest::keyClicks(panel.cycleField(), QLatin1String(cycle));
        panel.send();
        // The result is ignored on purpose: after a timeout the returned list is simply empty,
        // which the tests for refused frames expect.
        link.box.waitForCommands(int(before) + 1, waitMs);
        return link.box.commands().mid(before);
    }

    test::TemporaryAppData appData;
    test::TemporarySettings settings;
    // Declared last, so it is built after the temporary data and settings and torn down before
    // them. Panels are locals of the test bodies and go before the port they point to.
    test::BoxPortOverTcp link;
};

} // namespace

TEST_F(TransmitPanelTest, SendsTheTypedFrameSingleAndCyclic) {
    TransmitPanel panel(&link.port);
    QSignalSpy headerLength(&panel, &TransmitPanel::serviceHeaderLengthChanged);
    EXPECT_EQ(sendTyped(panel, "123", "AA-BB-CC-DD-EE-FF-AB-CD"),
              QList<QByteArray>{"SEND_MESSAGEchannel0000800000123AABBCCDDEEFFABCD"});
    EXPECT_EQ(sendTyped(panel, "123", "AA-BB-CC-DD-EE-FF-AB-CD", "100"),
              QList<QByteArray>{"SEND_MESSAGEchannel0000800000123AABBCCDDEEFFABCD//100"});
    EXPECT_EQ(sendTyped(panel, "1a0", "1-2-3", "0"),
              QList<QByteArray>{"SEND_MESSAGEchannel00003000001A0010203//0"});
    // One signal for each of the three sends; the last carries 3, the byte count of "1-2-3", where
    // the first two frames had 8 bytes.
    ASSERT_EQ(headerLength.count(), 3);
    EXPECT_EQ(headerLength.last().first().toInt(), 3);

    // the channel chosen in the panel
    panel.channelBox()->textActivated(QStringLiteral("channel1"));
    // Emitting the signal by hand does not move the combo box's selection, so the new channel can
    // only come from the panel's reaction to the signal.
    EXPECT_EQ(sendTyped(panel, "7", "01"), QList<QByteArray>{"SEND_MESSAGEchannel1000100000007"
                                                             "01"});
}

TEST_F(TransmitPanelTest, LinFramesHaveNoChannel) {
    // Must be stored before the panel is constructed, since the missing channel box is checked
    // right after that.
    PrefService::setString(QString::fromLatin1(CAN_LIN), QString::fromLatin1(LIN_VARIANT));
    TransmitPanel panel(&link.port);
    EXPECT_EQ(panel.channelBox(), nullptr);
    EXPECT_EQ(sendTyped(panel, "3c", "01-02"),
              QList<QByteArray>{"SEND_LIN_MESSAGE00020000003C0102"});
}

TEST_F(TransmitPanelTest, FieldsRefuseWhatBreaksTheirPattern) {
    TransmitPanel panel(&link.port);
    QTest::keyClicks(panel.idField(), QStringLiteral("1g"));
    EXPECT_EQ(panel.idField()->text(), QLatin1String("1"));
    EXPECT_EQ(toastText(panel), QLatin1String("Enter Valid Hex Number"));
    // The cycle is decimal: "a" would pass as a hex digit in the ID field but is refused here, and
    // the "1" before it stays.
    QTest::keyClicks(panel.cycleField(), QStringLiteral("1a"));
    EXPECT_EQ(panel.cycleField()->text(), QLatin1String("1"));
    EXPECT_EQ(toastText(panel), QLatin1String("Enter Valid Number"));
}

TEST_F(TransmitPanelTest, NothingLeavesForAnInvalidFrameAndTheUserIsTold) {
    TransmitPanel panel(&link.port);
    // a refused frame is refused before it could leave: a short wait shows nothing came
    EXPECT_TRUE(sendTyped(panel, "123", "", "", 200).isEmpty());
    EXPECT_EQ(toastText(panel), QLatin1String("nothing to send"));
    // The ID field accepts nine hex digits while typing; the limit of eight is applied only on
    // sending.
    EXPECT_TRUE(sendTyped(panel, "123456789", "01", "", 200).isEmpty());
    EXPECT_EQ(toastText(panel), QLatin1String("Message ID 123456789 has more than 8 hex digits"));
}

TEST_F(TransmitPanelTest, DeleteAllDynamicMessages) {
    TransmitPanel panel(&link.port);
    const qsizetype before = link.box.commands().size();
    panel.deleteAllDynamicMessages();
    // Asserted, not just expected, because last() on an empty list is invalid.
    ASSERT_TRUE(link.box.waitForCommands(int(before) + 1, 30'000));
    EXPECT_EQ(link.box.commands().last(), QByteArray("RESET_ALL_DYNAMIC_MESSAGE"));
}

TEST_F(TransmitPanelTest, CopyFromACardFillsFieldsAndTexts) {
    TransmitPanel panel(&link.port);
    panel.fillFromCard(QStringLiteral("18da10f1"), QStringLiteral("02-10-03"));
    EXPECT_EQ(panel.idField()->text(), QLatin1String("18da10f1"));
    EXPECT_EQ(panel.dataField()->text(), QLatin1String("02-10-03"));
    const qsizetype before = link.box.commands().size();
    // The fields keep the card's lowercase text, while the command has it in uppercase: 0003,
    // 18DA10F1, 021003. Sending also shows that the copied texts reach the command and not just
    // the display.
    panel.send();
    ASSERT_TRUE(link.box.waitForCommands(int(before) + 1));
    EXPECT_EQ(link.box.commands().mid(before),
              QList<QByteArray>{"SEND_MESSAGEchannel0000318DA10F1021003"});
}

TEST(TransmitPanelWithoutBoxTest, SendWithoutAConnectedBoxSaysSo) {
    test::TemporarySettings settings;
    // Declared before the port that is constructed with it, so it is destroyed after that port.
    test::FakeBoxLinkContext context;
    ApplPort unopened(context, 1);
    // The cast gives both list elements the same type; a bare nullptr beside an ApplPort* would
    // not let the list's type be deduced.
    for (ApplPort* port : {static_cast<ApplPort*>(nullptr), &unopened}) {
        TransmitPanel panel(port);
        // A valid frame, so the toast can only be about the connection and not about empty fields.
        panel.fillFromCard(QStringLiteral("123"), QStringLiteral("01"));
        panel.send();
        EXPECT_EQ(toastText(panel), QLatin1String("VelmarBox is not connected"));
        ShowToast::current(panel.window())->deleteLater();
        QCoreApplication::processEvents();
        panel.deleteAllDynamicMessages();
        EXPECT_EQ(toastText(panel), QLatin1String("VelmarBox is not connected"));
    }
}

TEST(VelmarBoxInfoPageTest, ShowsTheReportedTexts) {
    VelmarBoxInfoPage page;
    // The placeholder stands until setBoxInfo is called.
    EXPECT_EQ(page.macValue()->text(), QLatin1String("xx:xx:xx:xx:xx"));
    ListAdapterVelmarBox info;
    info.stringMac = QStringLiteral("24:0a:c4:12:34:56");
    info.stringNvsMemory = QStringLiteral("<b>87%</b>");
    info.stringHwVersion = QStringLiteral("2.1");
    info.stringSwVersion = QStringLiteral("3.07");
    page.setBoxInfo(info);
    EXPECT_EQ(page.macValue()->text(), info.stringMac);
    // text() returns the string as set, tags included, whether or not the label would render them;
    // hence the separate check of the format.
    EXPECT_EQ(page.nvsMemoryValue()->text(), info.stringNvsMemory);
    EXPECT_EQ(page.nvsMemoryValue()->textFormat(), Qt::PlainText); // box texts are never markup
    EXPECT_EQ(page.hwVersionValue()->text(), QLatin1String("2.1"));
    EXPECT_EQ(page.swVersionValue()->text(), QLatin1String("3.07"));
    EXPECT_TRUE(page.macValue()->textInteractionFlags() & Qt::TextSelectableByMouse);
}
