// Layout slots name a signal by its message and its stored field line, fillers included, while a
// card leaves out a filler that lies on a signal's bits, joins the pieces of a wide signal and
// adds a signal that shares its start bit with another. Every slot kind (plot, gauge, statistic
// tile, icon, bottom-bar switch) must still show and feed the signal its slot names, on the demo
// database and on databases with such lines; a slot that names a filler line shows nothing. The
// transmit editor reads no slot: it edits a card's rows, and must edit the signal of each row
// at the signal's own bits among such lines.
#include "busdb/busdb_keys.h"
#include "busdb/parameter_can_obj.h"
#include "cards/card_model_builder.h"
#include "cards/card_test_model.h"
#include "cards/dbc_card_model.h"
#include "cards/messages_page_card_state.h"
#include "cards/ui/transmit_editor.h"
#include "mainwindow/bottom_switch_bar_state.h"
#include "mainwindow/frame_dispatcher.h"
#include "mainwindow/icon_assignment_loader.h"
#include "shell/pref_service.h"
#include "support/fake_box_port.h"
#include "support/manual_timer_source.h"
#include "support/qt_print.h"
#include "support/temporary_settings.h"
#include "visualisation/chart_page_state.h"
#include "visualisation/dash_board_state.h"
#include "visualisation/signal_catalog.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace velmar {
namespace {

using namespace test;

const LayoutScope SLOT_SCOPE{QStringLiteral("CAN Variant"), QStringLiteral("channel0")};

// Brake: a big-endian BRAKE_AMOUNT at byte 1 after PEDAL; the reader's 7-bit filler before it
// (bits 8 to 14 as the lines lie) falls on its bits, so the card leaves the filler out.
// Wide: a 64-bit signal, stored as the two lines W0 and W1, shown as one field.
// Mux: VALUE_B shares its start bit with VALUE_A; the stored lines leave it out, the card adds it.
// Gap: its first stored line is the filler of bits 0 to 7.
constexpr auto SLOTS_DBC = R"(VERSION ""
BU_: ABS GW
BO_ 300 Brake: 8 ABS
 SG_ PEDAL : 0|8@1+ (1,0) [0|255] "" GW
 SG_ BRAKE_AMOUNT : 15|8@0+ (1,0) [0|255] "" GW
 SG_ COUNTER : 16|4@1+ (1,0) [0|15] "" GW

BO_ 301 Wide: 16 ABS
 SG_ W : 0|64@1+ (1,0) [0|0] "" GW
 SG_ AFTER_WIDE : 64|8@1+ (1,0) [0|255] "" GW

BO_ 302 Mux: 8 ABS
 SG_ MODE M : 0|8@1+ (1,0) [0|255] "" GW
 SG_ VALUE_A m0 : 8|8@1+ (1,0) [0|255] "" GW
 SG_ VALUE_B m1 : 8|8@1+ (1,0) [0|255] "" GW
 SG_ AFTER_MUX : 16|8@1+ (1,0) [0|255] "" GW

BO_ 303 Gap: 8 ABS
 SG_ LATE : 8|8@1+ (1,0) [0|255] "" GW

BA_ "BusType" "CAN";
)";

struct SlotCase {
    const char* name;
    bool demo;           // the demo database, else SLOTS_DBC
    quint32 id;          // the message
    int line;            // the signal's stored field line, as the chooser stores it
    const char* signal;  // its name
    const char* frame;   // a received frame, in hexadecimal
    qint64 raw;          // the signal's raw value in it
    qint64 shown;        // its scaled value, truncated
    const char* setData; // the frame with every bit of the signal set, as a switch sends it
    const char* edit;    // a value typed into the transmit editor (decimal)
    const char* edited;  // the frame the editor then sends
};

void PrintTo(const SlotCase& c, std::ostream* out) {
    *out << c.name;
}

// Hand-decoded: EngineTorque is 39|16@0- (0.5,0), bytes 4 (high) and 5; EngineAliveCounter
// 48|4@1+ the low half of byte 6.
const SlotCase SLOT_CASES[] = {
    {"DemoMotorolaSignalAfterALeftOutFiller", true, 0x100, 4, "EngineTorque", "0000000001900B00",
     0x0190, 200, "00000000FFFF0B00", "100", "0000000000C80B00"},
    {"DemoSignalAfterTheMotorolaSignal", true, 0x100, 5, "EngineAliveCounter", "0000000001900B00",
     11, 11, "0000000001900F00", "3", "0000000001900300"},
    {"MotorolaSignalAfterALeftOutFiller", false, 300, 2, "BRAKE_AMOUNT", "052A070000000000", 0x2A,
     0x2A, "05FF070000000000", "17", "0511070000000000"},
    {"SignalAfterTheMotorolaSignal", false, 300, 3, "COUNTER", "052A070000000000", 7, 7,
     "052A0F0000000000", "2", "052A020000000000"},
    {"SignalAfterAWideSignal", false, 301, 2, "AFTER_WIDE", "01020304050607086300000000000000",
     0x63, 0x63, "0102030405060708FF00000000000000", "1", "01020304050607080100000000000000"},
    {"SignalAfterSignalsSharingAStartBit", false, 302, 2, "AFTER_MUX", "0044550000000000", 0x55,
     0x55, "0044FF0000000000", "1", "0044010000000000"},
};

std::unique_ptr<ParameterCanObj> slotsParameter(bool demo) {
    return demo ? parameterOfDbc(QStringLiteral(VELMAR_SOURCE_DIR "/assets/images/demo_can.dbc"))
                : parameterOfDbc(QLatin1String(SLOTS_DBC), false);
}

const char* const SLOT_KINDS[] = {SET_PLOT_ELEMENTS, GAUGE_ELEMENTS, SET_GRID_STAT_ELEMENTS,
                                  ICON_ELEMENTS};

// The main page's parts as it wires them: the cards, the dispatcher with the icons and the
// bottom bar, and the plot page and dashboard on the cards' chart samples. Built once the layout
// settings hold the slots; started and greeted by the box.
struct WiredPage {
    WiredPage(const std::shared_ptr<const CardModel>& model, const ParameterCanObj& parameter)
        : cards(model, cardServices()), dispatcher(model, dispatcherServices()),
          bar(dispatcher.boxStatus(), [] { return nullptr; }),
          catalog(SignalCatalog::fromParameter(parameter, false)), plots(catalog, {}),
          gauges(catalog, {}) {
        QObject::connect(&cards, &MessagesPageCardState::cardEvent, &dispatcher,
                         &FrameDispatcher::onDataMessageCardToHomeWidget);
        getlistOfIconsMessage(dispatcher.iconSlots(), model.get(), nlohmann::ordered_json::object(),
                              SLOT_SCOPE);
        bar.getlistOfBottomNavigation(model.get(), SLOT_SCOPE);
        QObject::connect(&cards, &MessagesPageCardState::chartSample,
                         [this](const ChartSample& sample) {
                             samples.append(sample);
                             plots.takeSample(sample.kind, sample.slot, sample.value);
                             gauges.takeSample(sample.kind, sample.slot, sample.value);
                         });
        cards.start();
        port.receive(QByteArray("REDAVIRAVUDEDUVBOX") + QByteArray(64, 'v') + QByteArray("xx"));
    }
    ~WiredPage() { cards.dispose(); }

    // Up to eight bytes as a classic frame; sixteen with their length code 10.
    void receive(quint32 id, qint64 timeStamp, const QByteArray& data) {
        port.receive(data.size() <= 8 ? canFrame(id, timeStamp, data)
                                      : boxRecord(id, timeStamp, data, quint8(0x80 | 10)));
    }

    CardServices cardServices() {
        CardServices services;
        services.boxPort = &port;
        services.timers = &noTicks;
        services.boxSilent = &boxSilent;
        return services;
    }
    DispatcherServices dispatcherServices() {
        DispatcherServices services;
        services.boxSilent = &boxSilent;
        return services;
    }

    FakeBoxPort port;
    ManualTimerSource noTicks;
    bool boxSilent = false;
    MessagesPageCardState cards;
    FrameDispatcher dispatcher;
    BottomSwitchBarState bar;
    SignalCatalog catalog;
    ChartPageState plots;
    DashBoardState gauges;
    QList<ChartSample> samples;
};

class StoredSlots : public ::testing::TestWithParam<SlotCase> {
protected:
    void SetUp() override {
        PrefService::setString(QLatin1String(CAN_LIN), QLatin1String(CAN_VARIANT));
        PrefService::setString(QLatin1String(CAN_CHANNEL), QLatin1String(CHANNEL0));
        PrefService::setBool(QStringLiteral("integer/HEX"), false);
        const SlotCase& c = GetParam();
        parameter = slotsParameter(c.demo);
        ASSERT_NE(parameter, nullptr);
        model = buildCardModel(*parameter, false);
        message = model->indexOf(c.id);
        ASSERT_GE(message, 0);
        ASSERT_EQ(parameter->listDataChild.value(parameter->listDataHeader().value(message))
                      .value(c.line)
                      .section(QLatin1Char(':'), 0, 0)
                      .trimmed(),
                  QLatin1String(c.signal))
            << "the case names the signal's stored line";
        // Every slot kind on the signal's stored line.
        const QString slot = QStringLiteral("%1/%2").arg(message).arg(c.line);
        for (const char* element : SLOT_KINDS)
            PrefService::setString(SLOT_SCOPE.key(element, 0), slot);
        PrefService::setString(SLOT_SCOPE.key(BOTTOM_NAVIGATION_BAR, 1), slot);
    }

    QByteArray frame() const { return QByteArray::fromHex(GetParam().frame); }

    TemporarySettings settings;
    std::unique_ptr<ParameterCanObj> parameter;
    std::shared_ptr<const CardModel> model;
    int message = -1;
};

TEST_P(StoredSlots, EverySlotKindShowsAndFeedsTheSignalItNames) {
    const SlotCase& c = GetParam();
    const QString name = QLatin1String(c.signal);

    WiredPage page(model, *parameter);
    FakeBoxPort& port = page.port;
    MessagesPageCardState& cards = page.cards;
    FrameDispatcher& dispatcher = page.dispatcher;
    const ChartPageState& plots = page.plots;
    const DashBoardState& gauges = page.gauges;
    const QByteArray data = frame();
    page.receive(c.id, 1000, data);

    ASSERT_EQ(plots.plotCount(), 1);
    ASSERT_FALSE(plots.plots()[0].points.empty());
    const QString label = QString::number(c.raw) + QStringLiteral(" digit");
    struct Kind {
        const char* kind;
        QString shownName;
        bool fed;
    };
    const Kind kinds[] = {
        {"plot", plots.plots()[0].title.section(QLatin1Char('\n'), 0, 0),
         plots.plots()[0].points.back() == LinearChartData{1, double(c.shown)}},
        {"gauge", gauges.gauge(0).name, gauges.gauge(0).value == double(c.raw)},
        {"statistic tile", cards.layout().statisticTitles.value(0),
         cards.statisticHistograms()[0].value(label) == 1 &&
             cards.statisticHistograms()[0].size() == 1},
        {"icon", dispatcher.iconSlots().iconSignalNames[0],
         dispatcher.iconSlots().iconValues[0] == c.shown},
        {"bottom-bar switch", page.bar.bottomSwitchNames()[1].trimmed(),
         dispatcher.boxStatus().bottomSwitchValues[0] == c.raw},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.kind);
        EXPECT_EQ(kind.shownName, name);
        EXPECT_TRUE(kind.fed);
    }

    // The switch sets the signal's bits in the next frame of its message and sends it back.
    cards.onSwitchState({0, 1, 0});
    page.receive(c.id, 2000, data);
    ASSERT_FALSE(port.commands.isEmpty());
    EXPECT_TRUE(port.commands.last().endsWith(QLatin1String(c.setData)))
        << port.commands.last().toStdString();
}

TEST_P(StoredSlots, TheTransmitEditorEditsTheSignalOfItsRow) {
    const SlotCase& c = GetParam();
    const CardMessage& card = model->message(message);
    int row = 0;
    while (row < card.fields.size() && card.fields[row].name != QLatin1String(c.signal))
        ++row;
    ASSERT_LT(row, card.fields.size());
    const QByteArray data = frame();
    QStringList rows;
    for (const CardField& field : card.fields)
        rows << field.namePart + QStringLiteral(":    ") +
                    signal_decoder::cardValue(field, data, false).toText(Notation::Decimal, 0);
    TransmitEditor editor(card, rows, QStringLiteral("ID :  0x") + card.idText, data);
    EXPECT_EQ(editor.field(row)->text(), QString::number(c.shown));
    editor.field(row)->setText(QLatin1String(c.edit));
    EXPECT_EQ(editor.buildBisValueToString(false), QLatin1String(c.edited));
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredSlots, ::testing::ValuesIn(SLOT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A slot that names a filler line, which no chooser offers: the layout of another database kept
// over an import (the layout reset of an import leaves the statistic tiles alone, and sets the
// icons and the bottom bar to the first line of a message).
struct FillerCase {
    const char* name;
    bool demo;         // the demo database, else SLOTS_DBC
    quint32 id;        // the message
    const char* value; // every slot's stored value; "%1" stands for the message index
    const char* line;  // the filler line the value names
};

void PrintTo(const FillerCase& c, std::ostream* out) {
    *out << c.name;
}

const FillerCase FILLER_CASES[] = {
    {"DemoFillerBetweenTwoSignals", true, 0x101, "%1/2", "Reserved_bits_0"},
    // The demo's tile value after an import of a database whose first message has a filler there.
    {"FillerAtTheEndOfTheFirstMessage", false, 300, "0/4", "Reserved_bits_1"},
    {"FirstLineOfAMessage", false, 303, "%1/0", "Reserved_bits_0"},
    {"FirstLineAsAnImportLeavesTheSlot", false, 303, "%1/", "Reserved_bits_0"},
};

class FillerSlots : public ::testing::TestWithParam<FillerCase> {
protected:
    TemporarySettings settings;
};

TEST_P(FillerSlots, EverySlotKindShowsASlotNamingAFillerAsUnassignedAndKeepsItsValue) {
    PrefService::setString(QLatin1String(CAN_LIN), QLatin1String(CAN_VARIANT));
    PrefService::setString(QLatin1String(CAN_CHANNEL), QLatin1String(CHANNEL0));
    const FillerCase& c = GetParam();
    const std::unique_ptr<ParameterCanObj> parameter = slotsParameter(c.demo);
    ASSERT_NE(parameter, nullptr);
    const std::shared_ptr<const CardModel> model = buildCardModel(*parameter, false);
    const int message = model->indexOf(c.id);
    ASSERT_GE(message, 0);
    const QString value =
        QString::fromLatin1(c.value).replace(QLatin1String("%1"), QString::number(message));
    const int line = value.section(QLatin1Char('/'), 1).toInt();
    ASSERT_EQ(parameter->listDataChild.value(parameter->listDataHeader().value(message))
                  .value(line)
                  .section(QLatin1Char(':'), 0, 0)
                  .trimmed(),
              QLatin1String(c.line))
        << "the case names a filler line";
    QStringList keys;
    for (const char* element : SLOT_KINDS)
        keys << SLOT_SCOPE.key(element, 0);
    keys << SLOT_SCOPE.key(BOTTOM_NAVIGATION_BAR, 1);
    for (const QString& key : keys)
        PrefService::setString(key, value);

    WiredPage page(model, *parameter);
    // Every bit set: a filler that were read would show a value.
    const QByteArray data(int(model->message(message).dlc), char(0xFF));
    page.receive(c.id, 1000, data);
    page.cards.onSwitchState({0, 1, 0});
    page.receive(c.id, 2000, data);
    // The tile's chooser closed without a change reads the slot again.
    page.cards.reloadStatisticSlot(0);

    // As slots that name nothing.
    EXPECT_EQ(page.plots.plotCount(), 0);
    EXPECT_TRUE(page.cards.layout().plots.isEmpty());
    EXPECT_FALSE(page.gauges.gauge(0).assigned);
    EXPECT_EQ(page.gauges.gauge(0).name, "Please assign signal");
    EXPECT_TRUE(page.samples.isEmpty());
    EXPECT_EQ(page.cards.layout().statisticTitles.value(0), "long Click to assign Signal :");
    EXPECT_TRUE(page.cards.statisticHistograms()[0].isEmpty());
    const IconSlots& icons = page.dispatcher.iconSlots();
    EXPECT_FALSE(icons.iconAssignments[0]);
    EXPECT_EQ(icons.iconSignalNames[0], "long Click to assign Signal");
    EXPECT_EQ(icons.iconValueTexts[0], "waiting for signal");
    EXPECT_FALSE(page.dispatcher.boxStatus().bottomSwitchAssignments[0]);
    EXPECT_EQ(page.bar.bottomSwitchNames()[1], "not assigned");
    EXPECT_TRUE(page.port.commands.filter(QStringLiteral("SEND_MESSAGE")).isEmpty());
    // The settings keep what the user stored.
    for (const QString& key : keys)
        EXPECT_EQ(PrefService::getString(key), value) << key.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, FillerSlots, ::testing::ValuesIn(FILLER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmar
