// The card area on the demo CAN database fed by recorded frames: the decoded values on the cards,
// and a screenshot saved under the build folder for review.
#include "cards/card_test_model.h"
#include "cards/dbc_card_model.h"
#include "cards/messages_page_card_state.h"
#include "cards/ui/message_card_widget.h"
#include "cards/ui/messages_page_card.h"
#include "cards/ui/shared_filter_text.h"
#include "cards/ui/transmit_editor.h"
#include "shell/pref_service.h"
#include "support/fake_box_port.h"
#include "support/manual_timer_source.h"
#include "support/qt_print.h"
#include "support/temporary_settings.h"

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::test;
using namespace std::chrono_literals;

namespace {

std::shared_ptr<const CardModel> demoModel() {
    return cardModelOfDbc(QStringLiteral(":/images/demo_can.dbc"));
}

QByteArray boxGreeting() {
    return QByteArray("REDAVIRAVUDEDUVBOX") + QByteArray(64, 'v') + QByteArray(2, 'x');
}

class CardPageScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        PrefService::setBool("integer/HEX", false);
        PrefService::setInt("PREF_CAN_NUMBER", 20); // the box's message count: cycle slots
        model = demoModel();
        ASSERT_GT(model->messageCount(), 2);
        engine = model->indexOf(0x100);
        ASSERT_GE(engine, 0);
        test::ManualTimerSource noTicks; // the tick is called by hand
        CardServices services;
        services.boxPort = &port;
        services.timers = &noTicks;
        state = std::make_unique<MessagesPageCardState>(model, services);
        state->start();
        port.receive(boxGreeting());
        port.commands.clear();
        window.resize(1200, 1700);
        area = new MessagesPageCard(*state, model, &port, filter, {}, timers, &window);
        area->resize(1200, 1700);
        window.show();
    }

    TemporarySettings settings;
    std::shared_ptr<const CardModel> model;
    int engine = -1;
    FakeBoxPort port;
    ManualTimerSource timers;
    SharedFilterText filter;
    std::unique_ptr<MessagesPageCardState> state;
    QWidget window;
    MessagesPageCard* area = nullptr;
};

} // namespace

TEST_F(CardPageScreenshot, DemoDatabaseWithRecordedFrames) {
    // A recorded run: EngineData every 10 ms, EngineStatus once.
    for (int i = 0; i < 20; ++i)
        port.receive(canFrame(0x100, 1000 + 10000 * i, QByteArray::fromHex("10275a80ff380500")));
    port.receive(canFrame(0x101, 5000, QByteArray::fromHex("0232c85a00000000")));
    timers.advance(40ms);

    const QStringList rows = area->card(engine)->content().rows;
    EXPECT_EQ(rowValue(rows, "EngineSpeed"), "2500");
    EXPECT_EQ(rowValue(rows, "CoolantTemp"), "50");
    EXPECT_EQ(rowValue(rows, "ThrottlePosition"), "51.2");
    EXPECT_EQ(rowValue(rows, "EngineTorque"), "-100");
    EXPECT_EQ(rowValue(rows, "EngineAliveCounter"), "5");
    EXPECT_EQ(area->card(engine)->content().status, 1);
    EXPECT_EQ(area->card(engine)->content().counterText, "Counter: 20");
    EXPECT_EQ(area->card(engine)->content().cycleText, "Cycle: 10 ms ");

    QCoreApplication::processEvents(); // the layouts take the new texts
    const QImage shot = window.grab().toImage();
    const QString path = QStringLiteral(VELMAR_SCREENSHOT_DIR "/card_page.png");
    ASSERT_TRUE(shot.save(path)) << path.toStdString();
    EXPECT_GT(shot.width(), 0);
}

TEST_F(CardPageScreenshot, RawValuesGoBackToTheReferenceBytes) {
    // With raw values the editor starts from the frame's own numbers, the big-endian signed torque
    // 0xFF38 as -200; sent unedited they give the frame back.
    PrefService::setBool("RAW_SIGNAL", true);
    port.receive(canFrame(0x100, 1000, QByteArray::fromHex("10275a80ff380500")));
    area->openTransmitEditor(engine);
    TransmitEditor* editor = area->transmitEditor();
    ASSERT_NE(editor, nullptr);
    QStringList negative;
    for (int r = 0; r < editor->fieldCount(); ++r)
        if (editor->field(r)->text().startsWith(QLatin1Char('-')))
            negative.append(editor->field(r)->text());
    EXPECT_EQ(negative, QStringList{"-200"});
    editor->send();
    ASSERT_EQ(port.commands.size(), 1);
    EXPECT_EQ(port.commands[0], "SEND_MESSAGEchannel0000800000100"
                                "10275A80FF380500");
}
