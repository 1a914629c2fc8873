// The settings table and the store's reads by it: a value of another type than its setting is
// read as reads as unset, is said once and never stops a reader; the file keeps it.
#include "shell/pref_service.h"
#include "shell/setting_types.h"
#include "support/temporary_settings.h"
#include "support/warning_collector.h"

#include <QFile>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velmar {
namespace setting_types_test {
namespace {

using Json = nlohmann::ordered_json;

// Gives a JSON null when the file cannot be opened, so a comparison in the calling test fails
// instead of the helper.
Json fileContent(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // The last argument turns exceptions off: text that is not JSON gives a discarded value
    // instead of a throw.
    return Json::parse(file.readAll().toStdString(), nullptr, false);
}

// An ASSERT needs a function returning void and leaves just this helper, so the calling test goes
// on after a failure. The file is closed, and with that flushed, when it goes out of scope.
void writeFile(const QString& path, const Json& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(content.dump()));
}

// Counts lines, not occurrences. The key is looked for with its quotes, so a key that is part of a
// longer one is not counted for it: "SEED_KEY_PREF_TAG" does not match a line that names
// "!SEED_KEY_PREF_TAG".
qsizetype countNaming(const QStringList& lines, const QString& key) {
    return std::count_if(lines.cbegin(), lines.cend(), [&key](const QString& line) {
        return line.contains(QLatin1Char('"') + key + QLatin1Char('"'));
    });
}

// Widening goes one way: 7 is taken where a number with a fraction may stand, but 7.5 is refused
// as a whole number. Texts are not parsed, so "7" is no number. A list is judged by its elements:
// an empty one passes, while a single number among texts makes it fail. Kinds joined with | accept
// a value of either kind, and null is still refused.
TEST(SettingTypes, ATypeTakesTheKindsItNamesAndAWholeNumberWhereAnyNumberIsRead) {
    const Json texts = Json::array({"a", "b"});
    struct Case {
        SettingType type;
        Json value;
        bool accepted;
    } const cases[] = {
        {SettingKind::Bool, true, true},
        {SettingKind::Bool, 1, false},
        {SettingKind::Int, 7, true},
        {SettingKind::Int, 7.5, false},
        {SettingKind::Int, "7", false},
        {SettingKind::Real, 7, true},
        {SettingKind::Real, 7.5, true},
        {SettingKind::Real, "7.5", false},
        {SettingKind::Text, "x", true},
        {SettingKind::Text, texts, false},
        {SettingKind::TextList, texts, true},
        {SettingKind::TextList, Json::array(), true},
        {SettingKind::TextList, Json::array({"a", 1}), false},
        {SettingKind::TextList, Json::object(), false},
        {SettingKind::Text | SettingKind::TextList, "x", true},
        {SettingKind::Text | SettingKind::TextList, texts, true},
        {SettingKind::Int | SettingKind::Text, "3", true},
        {SettingKind::Int | SettingKind::Text, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type.accepts(c.value), c.accepted)
            << c.value.dump() << " as " << c.type.description().toStdString();
}

TEST(SettingTypes, FixedKeysAndKeysBuiltFromPartsHaveTheirType) {
    EXPECT_EQ(setting_types::of(QStringLiteral("CAN_BAUDRATE"))->description(),
              QStringLiteral("a text"));
    EXPECT_EQ(setting_types::of(QStringLiteral("SEED_KEY_PREF_TAG"))->description(),
              QStringLiteral("a bool"));
    EXPECT_EQ(setting_types::of(QStringLiteral("MEMORY_PREF_TAG"))->description(),
              QStringLiteral("a number"));
    // A layout slot may hold either form, so readers of both kinds agree with the table; the
    // listener test at the end relies on this.
    EXPECT_EQ(
        setting_types::of(QStringLiteral("CAN Variantchannel1ICON_ELEMENTS29"))->description(),
        QStringLiteral("a text or a list of texts"));
    EXPECT_EQ(setting_types::of(QStringLiteral("DIAG_LIST3"))->description(),
              QStringLiteral("a list of texts"));
    // An unknown key has no type at all, not a default one, which lets callers tell it from a
    // known setting.
    EXPECT_EQ(setting_types::of(QStringLiteral("NO_SUCH_SETTING")), std::nullopt);
}

// The keys built from parts are those the application builds: every group of a services tree,
// a plot slot per message of a database, the slots each other element has, of the two variants
// with their channels.
TEST(SettingTypes, AKeyBuiltFromPartsIsOneTheApplicationBuilds) {
    // These include the highest slots of the limited elements: 29 for icons, 5 for gauges and
    // grids, 4 for the bottom bar. Service groups and plot slots are tried with far higher
    // numbers, as their count depends on a file.
    for (const char* key :
         {"DIAG_LIST0", "DIAG_LIST4", "DIAG_LIST17", "CAN Variantchannel0SET_PLOT_ELEMENTS0",
          "CAN Variantchannel1SET_PLOT_ELEMENTS12000", "LIN Variantchannel0SET_PLOT_ELEMENTS63",
          "CAN Variantchannel0ICON_ELEMENTS29", "CAN Variantchannel1GAUGE_ELEMENTS5",
          "LIN Variantchannel0SET_GRID_STAT_ELEMENTS5", "CAN Variantchannel0BottomNavigationBar1",
          "CAN Variantchannel0BottomNavigationBar4"})
        EXPECT_TRUE(setting_types::isBuiltKey(QLatin1String(key))) << key;
    // Each key misses by one detail. Some are one past a limit, such as icon slot 30 or gauge slot
    // 6, or below the bottom bar's first slot, 1. Others name a channel the variant lacks, or
    // none. Numbers must be written as the application writes them, so 04 and 007 are refused, and
    // 99999999999 is too large for a 32-bit integer.
    for (const char* key :
         {"DIAG_LIST", "DIAG_LIST04", "DIAG_LIST-1", "DIAG_LIST4x", "CAN VariantICON_ELEMENTS3",
          "LIN Variantchannel1ICON_ELEMENTS3", "LIN VariantGAUGE_ELEMENTS5",
          "CAN Variantchannel2ICON_ELEMENTS0", "CAN Variantchannel0ICON_ELEMENTS30",
          "CAN Variantchannel0GAUGE_ELEMENTS6", "CAN Variantchannel0SET_GRID_STAT_ELEMENTS6",
          "CAN Variantchannel0BottomNavigationBar0", "CAN Variantchannel0BottomNavigationBar5",
          "CAN Variantchannel0SET_PLOT_ELEMENTS007",
          "CAN Variantchannel0SET_PLOT_ELEMENTS99999999999", "CAN Variantchannel0SET_PLOT_ELEMENTS",
          "channel0ICON_ELEMENTS3", "foochannel0ICON_ELEMENTS3"})
        EXPECT_FALSE(setting_types::isBuiltKey(QLatin1String(key))) << key;
}

// Values of every other kind under settings of each type, in the file before the start.
TEST(SettingStore, AValueOfAnotherTypeInTheFileReadsAsUnsetIsSaidOnceAndStaysInTheFile) {
    test::TemporarySettings settings;
    // The braces make a JSON object because each inner pair starts with a text. Lists are
    // therefore spelled with Json::array, which leaves no doubt about what a value is.
    const Json file = {
        {"CAN_BAUDRATE", 500},                   // text
        {"NOTIFICATION_ID", 170},                // text
        {"SEED_KEY_PREF_TAG", "true"},           // bool
        {"MEMORY_PREF_TAG", Json::array({"1"})}, // number
        {"numberOfIconBar", 2.5},                // whole number
        {"drawerName", "UDS"},                   // list of texts
        {"drawerType", Json::array({"UDS", 3})}, // list of texts
        {"LIN_BAUDRATE", nullptr},               // text
        {"CAN_CHANNEL", Json::object()},         // text
        {"messageIdData", 120},                  // number: a whole one is one
        {"someOtherProgramsKey", 1},             // no setting: kept as it is
    };
    writeFile(settings.filePath(), file);
    // Collecting starts before the reload, so a warning is counted whether the store gives it
    // while loading or at a later read.
    test::WarningCollector warnings;
    settings.reload();

    // Nothing is converted to fit: 500 does not become "500", "true" does not become a bool and a
    // lone "UDS" is not wrapped into a list. An unset result lets the caller fall back as if the
    // setting had not been stored.
    EXPECT_EQ(PrefService::getString(QStringLiteral("CAN_BAUDRATE")), std::nullopt);
    EXPECT_EQ(PrefService::getString(QStringLiteral("NOTIFICATION_ID")), std::nullopt);
    EXPECT_EQ(PrefService::getBool(QStringLiteral("SEED_KEY_PREF_TAG")), std::nullopt);
    // The key with a leading ! is unset as well. Negating a missing value must not produce a true
    // or false that nobody stored.
    EXPECT_EQ(PrefService::getBool(QStringLiteral("!SEED_KEY_PREF_TAG")), std::nullopt);
    EXPECT_EQ(PrefService::getDouble(QStringLiteral("MEMORY_PREF_TAG")), std::nullopt);
    EXPECT_EQ(PrefService::getInt(QStringLiteral("numberOfIconBar")), std::nullopt);
    EXPECT_EQ(PrefService::getStringList(QStringLiteral("drawerName")), std::nullopt);
    // One number in the list makes the whole list unset; the text beside it is not handed out as a
    // shorter list.
    EXPECT_EQ(PrefService::getStringList(QStringLiteral("drawerType")), std::nullopt);
    EXPECT_EQ(PrefService::getString(QStringLiteral("LIN_BAUDRATE")), std::nullopt);
    EXPECT_EQ(PrefService::getString(QStringLiteral("CAN_CHANNEL")), std::nullopt);
    // The getter without a type follows the same rule and marks unset with an invalid QVariant.
    EXPECT_FALSE(PrefService::get(QStringLiteral("CAN_BAUDRATE")).isValid());
    EXPECT_EQ(PrefService::getDouble(QStringLiteral("messageIdData")), 120.0);
    // With no type in the table there is nothing to check against, so the value comes through as
    // it is, a whole number as qlonglong.
    EXPECT_EQ(PrefService::get(QStringLiteral("someOtherProgramsKey")), QVariant(qlonglong(1)));

    // Each said once, with what it holds and what it is read as; also after more reads.
    PrefService::getString(QStringLiteral("CAN_BAUDRATE"));
    // By now CAN_BAUDRATE has been read three times, twice as a text and once without a type, and
    // still has one warning.
    for (const char* key :
         {"CAN_BAUDRATE", "NOTIFICATION_ID", "SEED_KEY_PREF_TAG", "MEMORY_PREF_TAG",
          "numberOfIconBar", "drawerName", "drawerType", "LIN_BAUDRATE", "CAN_CHANNEL"})
        EXPECT_EQ(countNaming(warnings.warnings(), QLatin1String(key)), 1) << key;
    // The message has to give the key, the file, the kind found and the kind wanted, because the
    // user may have to mend the file by hand.
    EXPECT_TRUE(warnings.warnings().contains(
        QStringLiteral("The setting \"CAN_BAUDRATE\" in %1 holds a whole number, not a text: it "
                       "is read as unset until it is set again.")
            .arg(settings.filePath())));
    EXPECT_EQ(countNaming(warnings.warnings(), QStringLiteral("messageIdData")), 0);

    // A write of other settings keeps them in the file; a write of the setting replaces it.
    PrefService::setString(QStringLiteral("CAN_FD_BAUDRATE"), QStringLiteral("CAN DATA 2M"));
    PrefService::setString(QStringLiteral("NOTIFICATION_ID"), QStringLiteral("0x1A0"));
    // An ASSERT, since the checks below read the file and would say nothing useful about one that
    // was not written.
    ASSERT_TRUE(PrefService::flush());
    const Json written = fileContent(settings.filePath());
    // The stored 500 is still a number and the mixed list still has its 3. Reading a value as
    // unset must not erase it, even when the whole file is written anew.
    EXPECT_EQ(written["CAN_BAUDRATE"], 500);
    EXPECT_EQ(written["drawerType"], Json::array({"UDS", 3}));
    EXPECT_EQ(written["NOTIFICATION_ID"], "0x1A0");
    EXPECT_EQ(written["CAN_FD_BAUDRATE"], "CAN DATA 2M");
    // A value of the right type ends the unset state at once, without a reload.
    EXPECT_EQ(PrefService::getString(QStringLiteral("NOTIFICATION_ID")), QStringLiteral("0x1A0"));
}

// A value that reaches memory by another way (a key the table does not know) is read as unset
// by a getter of another type, and said once.
TEST(SettingStore, AGetterOfAnotherTypeReadsUnsetSaysSoOnceAndChangesNothing) {
    test::TemporarySettings settings;
    PrefService::setStringList(QStringLiteral("icon"), {QStringLiteral("3/1;2")});
    test::WarningCollector warnings;
    // The second read as a text and the read as a bool add no line, so the warning is given once
    // per key and not once per kind of reader. It names the kind the first reader asked for.
    EXPECT_EQ(PrefService::getString(QStringLiteral("icon")), std::nullopt);
    EXPECT_EQ(PrefService::getString(QStringLiteral("icon")), std::nullopt);
    EXPECT_EQ(PrefService::getBool(QStringLiteral("icon")), std::nullopt);
    EXPECT_EQ(warnings.warnings(),
              QStringList{QStringLiteral(
                  "The setting \"icon\" holds a list of texts, not a text: it is read as unset.")});
    EXPECT_EQ(PrefService::getStringList(QStringLiteral("icon")),
              QStringList{QStringLiteral("3/1;2")});
}

TEST(SettingStore, ReadersAndWritersThatDisagreeWithTheTableAreTold) {
    test::TemporarySettings settings;
    QStringList told;
    // The listener holds a reference to the local list, so it has to be taken off again before
    // this test ends.
    PrefService::setTypeCheckListener([&told](const QString& problem) { told.append(problem); });
    PrefService::setString(QStringLiteral("CAN_BAUDRATE"), QStringLiteral("500KBITS"));
    PrefService::getString(QStringLiteral("CAN_BAUDRATE"));
    PrefService::setInt(QStringLiteral("messageIdData"), 120); // a whole number is a number
    PrefService::getBool(QStringLiteral("!SEED_KEY_PREF_TAG"));
    // Reading one slot as a text and then as a list is no disagreement, because the table allows
    // both kinds for it.
    PrefService::getString(QStringLiteral("CAN Variantchannel0ICON_ELEMENTS3"));
    PrefService::getStringList(QStringLiteral("CAN Variantchannel0ICON_ELEMENTS3"));
    EXPECT_EQ(told, QStringList());

    // From here each call breaks the table in one way and adds one line. The list is compared in
    // order, so the calls and the expected texts must stay in the same sequence.
    PrefService::getInt(QStringLiteral("CAN_BAUDRATE"));
    // The check goes by the setter's kind, not by the value: 2.0 has no fraction but is still
    // written as a number. The other direction passed above, where setInt wrote to a number
    // setting.
    PrefService::setDouble(QStringLiteral("numberOfIconBar"), 2.0);
    // Default values count as writes and are checked like them.
    PrefService::setDefaultValues({{QStringLiteral("SEED_KEY_PREF_TAG"), QStringLiteral("yes")}});
    PrefService::getString(QStringLiteral("NO_SUCH_SETTING"));
    EXPECT_EQ(told,
              QStringList({
                  QStringLiteral("The setting \"CAN_BAUDRATE\" is read as a whole number but the "
                                 "settings table gives it as a text"),
                  QStringLiteral("The setting \"numberOfIconBar\" is written as a number but the "
                                 "settings table gives it as a whole number"),
                  QStringLiteral("The setting \"SEED_KEY_PREF_TAG\" is written as a text but the "
                                 "settings table gives it as a bool"),
                  QStringLiteral("The setting \"NO_SUCH_SETTING\" is read as a text but is not in "
                                 "the settings table"),
              }));
    // An empty function removes the listener. The checks above are EXPECTs, so this line is
    // reached even when one of them fails.
    PrefService::setTypeCheckListener({});
}

} // namespace
} // namespace setting_types_test
} // namespace velmar
