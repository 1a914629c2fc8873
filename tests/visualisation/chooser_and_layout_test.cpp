// The signal chooser's key logic and the reading of layout values.
#include "busdb/bus_model_reader.h"
#include "busdb/dbc_file_parser.h"
#include "busdb/parameter_can_obj.h"
#include "catalog_fixture.h"
#include "shell/pref_service.h"
#include "support/temporary_settings.h"
#include "visualisation/entry_item_page_state.h"
#include "visualisation/layout_slot.h"

#include <gtest/gtest.h>

using namespace velmar;

namespace {

// Checks how a chosen signal travels between the stored settings and the chooser: a layout key is
// built from the bus variant and channel, its value "message/signal;signal" is split into parts,
// and EntryItemPageState turns those parts into marks and writes the value back on a tap. The
// chooser tests feed it either the small synthetic catalog or one that has gone through the DBC
// parser and the stored-model reader. The settings are the shared state, so a test puts its start
// value there before it builds the chooser. The value tables that give names to raw signal values
// are read from JSON alongside.
const QString PLOT_KEY = QStringLiteral("CAN Variantchannel0SET_PLOT_ELEMENTS0");
const QString GAUGE_KEY = QStringLiteral("CAN Variantchannel0GAUGE_ELEMENTS1");

// The marker text keeps a key that was never written apart from one stored as an empty string,
// which a plain empty default would hide.
QString stored(const QString& key) {
    return PrefService::getString(key).value_or(QStringLiteral("<none>"));
}

// An absent flag and a stored false look the same here. LeavingWithoutATapChangesNothing therefore
// reads the preference itself, because it has to show that the flag was not written at all.
bool configChanged() {
    return PrefService::getBool(QStringLiteral("CONFIG_CHANGER")).value_or(false);
}

TEST(LayoutKey, VariantAndChannelFromTheSettings) {
    test::TemporarySettings settings;
    // Nothing is stored yet, so this key shows the defaults: the CAN variant and channel0.
    EXPECT_EQ(layoutKey("GAUGE_ELEMENTS", 3), QStringLiteral("CAN Variantchannel0GAUGE_ELEMENTS3"));
    PrefService::setString(QStringLiteral("CAN_CHANNEL"), QStringLiteral("channel1"));
    EXPECT_EQ(layoutKey("SET_PLOT_ELEMENTS", 0),
              QStringLiteral("CAN Variantchannel1SET_PLOT_ELEMENTS0"));
    // Another variant always uses channel 0.
    PrefService::setString(QStringLiteral("CAN/LIN"), QStringLiteral("LIN Variant"));
    // CAN_CHANNEL still holds channel1 from the step above, so the channel0 in this key shows that
    // the stored channel is ignored for the LIN variant.
    EXPECT_EQ(layoutKey("ICON_ELEMENTS", 2), QStringLiteral("LIN Variantchannel0ICON_ELEMENTS2"));
}

TEST(LayoutSlotValue, Parts) {
    struct Case {
        QString text;
        std::optional<int> message;
        QStringList signalIndexes;
        bool definesPlot;
    };
    // Empty pieces between semicolons are dropped, so "2/1;;5" gives the signals 1 and 5, and
    // "3/;;" gives none. A message that is no number yields no index but still counts as given:
    // "x/1" defines a plot, while "/1", with nothing before the slash, does not. Without a slash,
    // as in "7", neither a message nor signals are read.
    const QList<Case> cases{
        {QStringLiteral("3/1;4"), 3, {QStringLiteral("1"), QStringLiteral("4")}, true},
        {QStringLiteral("3/"), 3, {}, false},
        {QStringLiteral("3/;;"), 3, {}, false},
        {QStringLiteral("/1"), std::nullopt, {QStringLiteral("1")}, false},
        {QStringLiteral("2/1;;5"), 2, {QStringLiteral("1"), QStringLiteral("5")}, true},
        {QStringLiteral("x/1"), std::nullopt, {QStringLiteral("1")}, true},
        {QStringLiteral("7"), std::nullopt, {}, false},
    };
    for (const Case& c : cases) {
        const LayoutSlotValue value = LayoutSlotValue::parse(c.text);
        EXPECT_EQ(value.message(), c.message) << c.text.toStdString();
        EXPECT_EQ(value.signalParts, c.signalIndexes) << c.text.toStdString();
        // The slash is tested together with definesPlot(), so the table pins the two conditions as
        // a pair and not the result of definesPlot() alone.
        EXPECT_EQ(value.definesPlot() && value.hasSlash, c.definesPlot) << c.text.toStdString();
    }
}

TEST(EntryItemPageState, TitlesAndStoredMarks) {
    test::TemporarySettings settings;
    PrefService::setString(PLOT_KEY, QStringLiteral("3/1;4"));
    EntryItemPageState chooser(test::smallCatalog(), PLOT_KEY);
    ASSERT_EQ(chooser.allItems().size(), 5);
    // The catalog header reads "TX CAN Message  Msg0:  0x100"; in the title the sending node
    // stands in place of its leading words.
    EXPECT_EQ(chooser.allItems()[0].title, QStringLiteral("ECU0 :   Msg0:  0x100"));
    // Without a sending node.
    EXPECT_EQ(chooser.allItems()[1].title, QStringLiteral("sender  :  :   Msg1:  0x101"));
    QList<int> marked;
    for (const ExpansionListItems& signal : chooser.allItems()[3].children)
        if (signal.selected)
            marked.append(signal.ownIndex);
    // The marks are compared by ownIndex, the signal's line in the message, which is also the
    // number stored in the key.
    EXPECT_EQ(marked, (QList<int>{1, 4}));
    // Signal 1 is stored for message 3, so the signal with the same index in message 2 must stay
    // unmarked.
    EXPECT_FALSE(chooser.allItems()[2].children[1].selected);
}

// The key written after each tap, from a stored start value.
TEST(EntryItemPageState, KeyTable) {
    // One tap and the complete value expected in the settings right after it.
    struct Step {
        int message;
        int signal;
        QString written;
    };
    struct Case {
        const char* name;
        QString key;
        QString start;
        QList<Step> steps;
    };
    // A plot key collects several signals of one message. A gauge key holds one signal, and a tap
    // while one is stored only empties the slot: from "3/1", tapping signal 5 writes "3/", and the
    // second tap writes "3/5". The emptied value already carries the tapped message, hence "4/"
    // after a tap in message 4. "abc" holds no signal to clear, so the first tap stores at once.
    const QList<Case> cases{
        {"plot adds and removes in ascending order",
         PLOT_KEY,
         QStringLiteral("3/1;4"),
         {{3, 2, QStringLiteral("3/1;2;4")},
          {3, 4, QStringLiteral("3/1;2")},
          {3, 1, QStringLiteral("3/2")},
          {3, 2, QStringLiteral("3/")}}},
        {"plot sorts as numbers",
         PLOT_KEY,
         QStringLiteral("3/9"),
         {{3, 10, QStringLiteral("3/9;10")}}},
        {"plot of another message starts a new list",
         PLOT_KEY,
         QStringLiteral("3/1;4"),
         {{2, 5, QStringLiteral("2/5")}, {2, 0, QStringLiteral("2/0;5")}}},
        {"empty plot key", PLOT_KEY, QString(), {{0, 7, QStringLiteral("0/7")}}},
        {"gauge clears, then stores",
         GAUGE_KEY,
         QStringLiteral("3/1"),
         {{3, 5, QStringLiteral("3/")}, {3, 5, QStringLiteral("3/5")}}},
        {"gauge clears from another message",
         GAUGE_KEY,
         QStringLiteral("3/1"),
         {{4, 2, QStringLiteral("4/")}, {4, 2, QStringLiteral("4/2")}}},
        {"broken value counts as empty",
         GAUGE_KEY,
         QStringLiteral("abc"),
         {{1, 3, QStringLiteral("1/3")}}},
    };
    for (const Case& c : cases) {
        // The settings live for one case, so that neither a key nor the CONFIG_CHANGER flag of the
        // case before can satisfy the checks of the next.
        test::TemporarySettings settings;
        // A null start means that the key is left absent, not that an empty text is stored.
        if (!c.start.isNull())
            PrefService::setString(c.key, c.start);
        // One chooser serves all steps of a case, so each tap builds on the marks left by the one
        // before.
        EntryItemPageState chooser(test::smallCatalog(), c.key);
        for (const Step& step : c.steps) {
            chooser.tapSignal(step.message, step.signal);
            EXPECT_EQ(stored(c.key), step.written) << c.name;
        }
        EXPECT_TRUE(chooser.changed()) << c.name;
        EXPECT_TRUE(configChanged()) << c.name;
    }
}

TEST(EntryItemPageState, AnotherMessageOnAPlotKeyClearsTheOldMarks) {
    test::TemporarySettings settings;
    PrefService::setString(PLOT_KEY, QStringLiteral("3/1;4"));
    EntryItemPageState chooser(test::smallCatalog(), PLOT_KEY);
    chooser.tapSignal(2, 5);
    // A plot value names a single message, so marks left in message 3 would show signals that the
    // stored "2/5" no longer contains.
    EXPECT_FALSE(chooser.allItems()[3].children[1].selected);
    EXPECT_TRUE(chooser.allItems()[2].children[5].selected);
}

TEST(EntryItemPageState, LeavingWithoutATapChangesNothing) {
    test::TemporarySettings settings;
    EntryItemPageState chooser(test::smallCatalog(), GAUGE_KEY);
    EXPECT_FALSE(chooser.leave());
    // has_value() is asked because a flag written as false would also be a change to the settings.
    EXPECT_FALSE(PrefService::getBool(QStringLiteral("CONFIG_CHANGER")).has_value());
    EXPECT_EQ(stored(GAUGE_KEY), QStringLiteral("<none>"));
}

TEST(EntryItemPageState, FilterMatchesTitlesOrShowsAll) {
    test::TemporarySettings settings;
    EntryItemPageState chooser(test::smallCatalog(), GAUGE_KEY);
    chooser.applyFilter(QStringLiteral("Msg2"));
    ASSERT_EQ(chooser.visibleItems().size(), 1);
    // messageIndex remains the position in the catalog, not in the filtered list: the entry is
    // first among the visible ones and still reports 2. tapSignal() takes such a catalog index.
    EXPECT_EQ(chooser.visibleItems()[0].messageIndex, 2);
    chooser.applyFilter(QStringLiteral("msg2")); // case-sensitive: no title, so all
    EXPECT_EQ(chooser.visibleItems().size(), 5);
    chooser.applyFilter(QString());
    EXPECT_EQ(chooser.visibleItems().size(), 5);
}

TEST(ValueTables, LinTablesUnderLogicalValue) {
    const auto tables = SignalValueTables::fromJson(nlohmann::ordered_json::parse(
        R"({"Door": {"logical_value": {"0": "closed"}, "physical_value": {"unit": "mm"}}})"));
    // With the second argument true, the pairs come from the "logical_value" object alone; the
    // unit under "physical_value" does not appear among them.
    EXPECT_EQ(tables.table(QStringLiteral("Door"), true),
              (ValueTable{{QStringLiteral("0"), QStringLiteral("closed")}}));
    EXPECT_FALSE(tables.table(QStringLiteral("Window"), true).has_value());
    EXPECT_EQ(SignalValueTables::placeholders().size(), 30);
    EXPECT_EQ(SignalValueTables::placeholders().table(QStringLiteral("signal29"), false),
              (ValueTable{{QStringLiteral("29"), QStringLiteral("no signal")}}));
}

TEST(ValueTables, KeepTheStoredOrder) {
    // Sorted as texts, "10" would come before "2".
    const auto tables = SignalValueTables::fromJson(
        nlohmann::ordered_json::parse(R"({"Lamp": {"0": "Off", "2": "On", "10": "Err", "7": 7}})"));
    // The JSON is parsed as ordered_json because the library's default object type sorts its keys,
    // and the order would be lost before the reader saw it. The value 7, a number in the JSON,
    // arrives as the text "7".
    EXPECT_EQ(tables.table(QStringLiteral("Lamp"), false),
              (ValueTable{{"0", "Off"}, {"2", "On"}, {"10", "Err"}, {"7", "7"}}));
}

// The demo network's engine message as the DBC reader stores it: the lines are EngineSpeed,
// CoolantTemp, ThrottlePosition, Reserved_bits_0 (7 bits before EngineTorque's start bit 39),
// EngineTorque, EngineAliveCounter and Reserved_bits_1 (the 12 bits after bit 51).
SignalCatalog engineDataCatalog() {
    // The network text is handed over directly, under a path that need not exist. It is then
    // parsed, stored and read back, so the catalog holds the filler lines just as a stored
    // database would.
    DbcFileParser parser(QStringLiteral("channel0"));
    const DbcParseResult result = parser.parseFile(
        QStringLiteral("/nonexistent/stored.json"),
        QStringLiteral("BU_: ECM\n"
                       "BO_ 256 EngineData: 8 ECM\n"
                       " SG_ EngineSpeed : 0|16@1+ (0.25,0) [0|16383.75] \"rpm\" X\n"
                       " SG_ CoolantTemp : 16|8@1+ (1,-40) [-40|215] \"degC\" X\n"
                       " SG_ ThrottlePosition : 24|8@1+ (0.4,0) [0|100] \"%\" X\n"
                       " SG_ EngineTorque : 39|16@0- (0.5,0) [-1000|1000] \"Nm\" X\n"
                       " SG_ EngineAliveCounter : 48|4@1+ (1,0) [0|15] \"\" X\n"),
        false, QStringLiteral("channel0"), {}, QString());
    EXPECT_FALSE(result.isError()) << result.errorText.toStdString();
    const std::unique_ptr<ParameterCanObj> parameter =
        BusModelReader::fromStoredText(result.storedTextView(), false);
    EXPECT_TRUE(parameter);
    // The expectations above do not end the function, so a failed read returns an empty catalog
    // instead of dereferencing null; the message count asserted in OffersNoFillerLine then stops
    // that test.
    return parameter ? SignalCatalog::fromParameter(*parameter, false) : SignalCatalog();
}

// "<name>@<line index>" of each signal entry, separated by blanks.
std::string childTitles(const ExpansionListItems& message) {
    QStringList names;
    for (const ExpansionListItems& signal : message.children)
        names.append(signal.title.section(QLatin1Char(':'), 0, 0).trimmed() + QLatin1Char('@') +
                     QString::number(signal.ownIndex));
    return names.join(QLatin1Char(' ')).toStdString();
}

// The filler lines that the readers add to lay a frame out are no signals: the chooser offers the
// signals alone, each under its own line's index, whatever key it serves.
TEST(EntryItemPageState, OffersNoFillerLine) {
    test::TemporarySettings settings;
    const SignalCatalog engine = engineDataCatalog();
    ASSERT_EQ(engine.messageCount(), 1);
    ASSERT_EQ(engine.messages[0].signalLines.size(), 7);
    for (const QString& key : {PLOT_KEY, GAUGE_KEY}) {
        EntryItemPageState chooser(engine, key);
        EXPECT_EQ(childTitles(chooser.allItems()[0]),
                  "EngineSpeed@0 CoolantTemp@1 ThrottlePosition@2 EngineTorque@4 "
                  "EngineAliveCounter@5")
            << key.toStdString();
    }
    // A LIN frame's fillers are named by the LDF reader.
    SignalCatalog lin = test::smallCatalog(1, 0);
    lin.isLin = true;
    lin.messages[0].signalLines = {QStringLiteral("Door  :   2"),
                                   QStringLiteral("reserved_bits0  :   6"),
                                   QStringLiteral("Window  :   8")};
    // The widths run parallel to signalLines, one for each line including the filler, so both
    // lists are replaced together.
    lin.messages[0].bitWidths = {2, 6, 8};
    EXPECT_EQ(childTitles(EntryItemPageState(lin, GAUGE_KEY).allItems()[0]), "Door@0 Window@2");
}

TEST(EntryItemPageState, ATapMarksTheSignalOfItsLineWhenFillersAreLeftOut) {
    test::TemporarySettings settings;
    // A plot stored when the chooser still listed the filler before EngineTorque.
    PrefService::setString(PLOT_KEY, QStringLiteral("0/3;4"));
    EntryItemPageState chooser(engineDataCatalog(), PLOT_KEY);
    QList<int> marked;
    for (const ExpansionListItems& signal : chooser.allItems()[0].children)
        if (signal.selected)
            marked.append(signal.ownIndex);
    EXPECT_EQ(marked, QList<int>{4});
    chooser.tapSignal(0, 5); // EngineAliveCounter
    // Only the signals it offers are written back.
    EXPECT_EQ(stored(PLOT_KEY), QStringLiteral("0/4;5"));
    EXPECT_TRUE(chooser.allItems()[0].children[4].selected);
    chooser.tapSignal(0, 4); // EngineTorque
    EXPECT_EQ(stored(PLOT_KEY), QStringLiteral("0/5"));
    EXPECT_FALSE(chooser.allItems()[0].children[3].selected);
    chooser.tapSignal(0, 3); // the filler line: no entry, nothing written
    EXPECT_EQ(stored(PLOT_KEY), QStringLiteral("0/5"));
}

} // namespace
