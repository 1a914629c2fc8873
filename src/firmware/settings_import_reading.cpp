/*
 * Sorts the members of a settings file into the settings to store and those to leave out, each of
 * the latter under a reason worded for the user. Keys are judged first, by the refused, secret,
 * known and bounded sets, then values, by type, permitted text and database name; the first check
 * that fails gives the reason. The key tables are built on first use and only read afterwards, so
 * several reads may run on workers at the same time. Nothing is stored here: the caller gets typed
 * values in file order and decides when to write them.
 */
#include "firmware/settings_import_reading.h"

#include "boxlink/box_link_keys.h"
#include "boxlink/mqtt_keys.h"
#include "boxlink/relay_keys.h"
#include "boxlink/wifi_keys.h"
#include "busdb/busdb_keys.h"
#include "busdb/import_keys.h"
#include "busdb/lin_keys.h"
#include "firmware/firmware_keys.h"
#include "firmware/self_update_keys.h"
#include "firmware/settings_file_keys.h"
#include "firmware/settings_file_members.h"
#include "shell/built_setting_keys.h"
#include "shell/firmware_signing_tool.h"
#include "shell/number_texts.h"
#include "shell/seed_key_program.h"
#include "shell/setting_types.h"
#include "shell/shell_keys.h"

#include <QDebug>

#include <algorithm>
#include <map>
#include <set>

namespace velmar {

namespace {

using Json = nlohmann::ordered_json;
namespace sk = settings_file_keys;

// Secrets: never written to the file.
const std::set<QString>& secretKeys() {
    // Both directions rest on this set: a key added here is left out by isExported() and turned
    // down by refusalReason(). The comparison is by exact text, case included. A static local is
    // initialised once even when two workers arrive together.
    static const std::set<QString> keys{
        QString::fromLatin1(keys::BOX_LINK_KEY),      QString::fromLatin1(keys::BOX_LINK_IV),
        QString::fromLatin1(APPL_FILE_PASSWORD),      QString::fromLatin1(VALIDE_IP_PASSWORD_TAG),
        QString::fromLatin1(BOX_AP_DEFAULT_PASSWORD),
    };
    return keys;
}

// The settings the import never takes, with the reason: a file from elsewhere must not redirect
// what the application runs, where it connects or writes, nor switch on what acts without asking.
const std::map<QString, QString>& refusedKeys() {
    // A key that belongs here must be listed even if knownKeys() lacks it: without an entry it
    // would still be left out, but as an unknown setting instead of with its true reason.
    static const std::map<QString, QString> keys = [] {
        const QString program =
            QStringLiteral("it names a program or library to run, or a file that one reads");
        const QString options =
            QStringLiteral("it holds the options handed to the seed/key program");
        const QString address = QStringLiteral("it names a network address");
        const QString folder = QStringLiteral("it names a folder the application writes to");
        const QString acting = QStringLiteral("it switches on what acts without asking");
        const QString record = QStringLiteral("it records the state of this machine");
        // The pairs hold references to the reason texts above, not copies, so those texts must be
        // named variables that live until the loop below has copied them into the map.
        const std::pair<const char*, const QString&> refused[] = {
            {keys::SERIAL_PORT, acting}, // the serial port opened at the start
            {sk::LOCAL_SERVER_ENABLE, acting},
            {sk::LOCAL_SERVER_VARIANT, acting},
            {sk::MQTT_SERVER_ENABLE, acting},
            {sk::MQTT_SERVER_VARIANT, acting},
            {firmware_keys::FIRMWARE_PREF_TAG, acting},
            {firmware_keys::BIN_WATCHFILE, acting}, // the image flashed when it changes
            {sk::APPL_DLL_LOCAL_PATH, program},
            {sk::APPL_SEED_OPTION_PATH, options},
            {seed_key_program::SEED_KEY_PROGRAM, program},
            {sk::UDS_APPL_DLL_LOCAL_PATH, program},
            {sk::UDS_APPL_DLL_CONFIG_LOCAL_PATH, program},
            {ARXML_CONVERTER_PATH, program},
            {firmware_signing_tool::FIRMWARE_SIGNING_TOOL, program},
            {sk::VISUALIZER_PROGRAM, program},
            {self_update_keys::UPDATE_PUBLIC_KEY, program}, // decides which update may run
            {self_update_keys::UPDATE_DOCUMENT_URL, address},
            {sk::HELP_ADDRESS, address},
            {LOCAL_SERVER_IP, address},
            {MQTT_SERVER_TAG, address},
            {MQTT_DEFAULT_BROKER, address},
            {keys::VALIDE_IP_PREF_TAG, address},
            {BOX_DEFAULT_ADDRESS, address},
            {APPL_WORK_LOCAL_PATH, folder},
            {APPL_LOCALPATH, folder},
            // The database file a failed layout save is still to write, and the failure.
            {LAYOUT_NOT_SAVED, record},
            {sk::SW_VERSION_STR, record},
            {sk::SETTINGS_IMPORTS_UNTOLD, record},
            // The database files this machine could not read.
            {DBC_REFUSED_FILE, record},
            {LDF_REFUSED_FILE, record},
        };
        std::map<QString, QString> reasons;
        // emplace() keeps the first entry of a key, so a key listed twice would keep the reason of
        // its earlier line.
        for (const auto& [key, reason] : refused)
            reasons.emplace(QString::fromLatin1(key), reason);
        return reasons;
    }();
    return keys;
}

// The settings of the bus, the box, the layout, the views and the databases that the import
// takes.
const std::set<QString>& knownKeys() {
    // Being listed here is not enough to be taken: refusalReason() is asked first, so a key found
    // in both tables stays refused. A new setting needs an entry here, or a form that isBuiltKey()
    // recognises, and a type in the settings table; without either, read() reports it as no
    // setting of this application.
    static const std::set<QString> keys = [] {
        std::set<QString> known;
        for (const char* key : {CAN_LIN,
                                CAN_CHANNEL,
                                LOCAL_SERVER_PORT,
                                sk::INTEGER_HEX,
                                sk::NUMBER_TYPE,
                                sk::RAW_SIGNAL,
                                PREF_CAN_NUMBER,
                                sk::ISOTP_TAG,
                                sk::SEED_KEY_PREF_TAG,
                                sk::SEED_SECURITY_LEVEL_TAG,
                                sk::CAN_BAUDRATE,
                                sk::CAN_FD_BAUDRATE,
                                sk::CANFD_PREF_TAG0,
                                sk::CAN1_FD_PAYLOAD,
                                sk::LIN_BAUDRATE,
                                sk::CONFIGURE_UART_TAG,
                                sk::SCHEDULER_ACTIVE,
                                sk::ISOTP_PAYLOAD,
                                sk::CAN_FD_NOMINAL_BAUDRATE,
                                sk::CANFD_PREF_TAG,
                                keys::CONNECTION_TYPE,
                                keys::autoconnectBo,
                                VALIDE_IP_SSID_TAG,
                                WLAN_INTERFACE,
                                STATION_MODE,
                                WIFI_MODE,
                                CAN_DATABASES,
                                CAN_DATABASES_SELECTED,
                                LIN_DATABASES,
                                LIN_DATABASES_SELECTED,
                                DBC_FILE_PATH,
                                LDF_FILE_PATH,
                                LIN_LIST_COUNT,
                                CAN_LIN_SW,
                                LIN_NAD,
                                NAD_LIST,
                                NAD_SELECTED,
                                sk::NAD_SELECTED_EDITED,
                                sk::NAD_SELECTED_BO,
                                SCHEDULER_LIST,
                                sk::MODE_LIST,
                                sk::MODE_CONNECTION_LIST,
                                sk::START_ACTION,
                                sk::ACTIONS_SELECTED,
                                CONFIG_CHANGER,
                                APPL_THEME,
                                COLOR_PAR,
                                sk::NOTIFICATION_PREF_TAG,
                                sk::NOTIFICATION_ID,
                                firmware_keys::HW_VERSION,
                                sk::FILTER_PREF,
                                sk::FILTER_PREF_LENGTH,
                                sk::FILTER_PREF_IDS,
                                sk::FILTER_PREF_COUNTER,
                                sk::MEMORY_PREF_TAG,
                                sk::TOOGLE_SCROLL_MODE,
                                sk::TOOGLE_TIME_MODE,
                                sk::OPACITY_BOTTOM_SHEET,
                                sk::MESSAGE_ID_DATA_WIDTH,
                                sk::TRACE_ON_OFF,
                                sk::UDS_DIAG_SETT_TAG,
                                sk::HEX_INTEGER,
                                sk::NUMBER_OF_ICON_BAR,
                                sk::DRAWER_NAME,
                                sk::DRAWER_TYPE,
                                sk::ON_WEIGHT_CHANGED,
                                WINDOW_WIDTH,
                                WINDOW_HEIGHT,
                                WINDOW_OPENING_WIDTH,
                                WINDOW_OPENING_HEIGHT})
            known.insert(QString::fromLatin1(key));
        return known;
    }();
    return keys;
}

// The member's value as a setting of `type` is read (a whole number as a real one where a real
// one is read); nullopt when the setting is read as another type.
std::optional<QVariant> asRead(const SettingType& type, const Json& value) {
    // The conversions below pick a branch by the JSON kind alone and rely on this check to have
    // turned down a value of the wrong kind.
    if (!type.accepts(value))
        return std::nullopt;
    // Must come before the general whole-number branch: a file's 3 becomes 3.0 for a setting read
    // only as a real number, while a setting whose type includes Int keeps it as a whole number.
    if (value.is_number_integer() && !type.includes(SettingKind::Int))
        return QVariant(value.get<double>());
    if (value.is_boolean())
        return QVariant(value.get<bool>());
    // The JSON library counts unsigned numbers as integers too, so this branch serves both signs
    // and stores one type, a 64-bit signed number.
    if (value.is_number_integer())
        return QVariant(qlonglong(value.get<qint64>()));
    if (value.is_number_float())
        return QVariant(value.get<double>());
    if (value.is_string())
        return QVariant(QString::fromStdString(value.get<std::string>()));
    // What is left is taken for a list of texts. get<std::string>() throws on any other item, so
    // accepts() must have turned down the list with a null that the file reader leaves for a list
    // holding anything else. An empty list gives an empty QStringList, which is still a value.
    QStringList list;
    for (const Json& item : value)
        list.append(QString::fromStdString(item.get<std::string>()));
    return QVariant(list);
}

// The settings holding database names, which are joined into the paths of the stored databases.
bool holdsDatabaseNames(const QString& key) {
    // Covers the lists of databases as well as the selected ones. A further setting whose value
    // becomes part of a database path has to be added here, or read() takes its names unchecked.
    return key == QLatin1String(CAN_DATABASES) || key == QLatin1String(LIN_DATABASES) ||
           key == QLatin1String(CAN_DATABASES_SELECTED) ||
           key == QLatin1String(LIN_DATABASES_SELECTED);
}

// Tells whether joining the name to a folder gives an entry directly in that folder. "car.dbc"
// passes and so does "..car"; "../car.dbc" and "a\car.dbc" fail for their separators. Both
// separators are refused on every platform, and a null character is refused because C file
// functions would end the path there.
bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

// The settings whose value is one of a few texts, each joined into other settings' keys: a layout
// slot's key starts with the bus variant and the channel, so any other text would store layouts
// under keys that the application never reads.
const std::map<QString, QStringList>& choiceKeys() {
    // The order of the texts is the order in which the user reads them in the message of read(). A
    // key without an entry here has no such restriction.
    static const std::map<QString, QStringList> choices{
        {QString::fromLatin1(CAN_LIN),
         {QString::fromLatin1(CAN_VARIANT), QString::fromLatin1(LIN_VARIANT)}},
        {QString::fromLatin1(CAN_CHANNEL),
         {QString::fromLatin1(CHANNEL0), QString::fromLatin1(CHANNEL1)}},
    };
    return choices;
}

// Why the import leaves out a key built from parts beyond what the application writes; nullopt
// within it.
std::optional<QString> beyondBounds(const QString& key) {
    // Slots count from 0, so the limit itself is the first one refused: with a limit of 100, slots
    // 0 to 99 pass. Only plot slots are bounded here; another layout slot passes whatever its
    // number.
    if (const auto slot = built_setting_keys::layoutSlot(key)) {
        if (slot->isPlot() && slot->slot >= built_setting_keys::MAX_PLOTTED_MESSAGES)
            return QStringLiteral("it is a plot slot beyond the %1 messages of the largest "
                                  "database")
                .arg(built_setting_keys::MAX_PLOTTED_MESSAGES);
        // A layout slot is settled here and is not tried as a services group.
        return std::nullopt;
    }
    // Groups count from 0 as well, so the highest one accepted is MAX_SERVICE_GROUPS - 1.
    if (const auto group = built_setting_keys::serviceGroup(key);
        group && *group >= built_setting_keys::MAX_SERVICE_GROUPS)
        return QStringLiteral("it is a services group beyond the %1 a services tree holds")
            .arg(built_setting_keys::MAX_SERVICE_GROUPS);
    return std::nullopt;
}

// A key of the settings the import takes, unless refused. Every one has its type in the settings
// table (a table test holds it).
bool isKnown(const QString& key) {
    // Fixed keys are looked up in the set, keys built from parts are left to isBuiltKey(). This
    // does not look at refusals: both callers ask refusalReason() first.
    return knownKeys().contains(key) || setting_types::isBuiltKey(key);
}

// "A, B, C and 4 more", for the log.
QString listed(const QStringList& keys) {
    // With 12 keys the log names the first 10 and ends with "and 2 more"; with exactly 10 it names
    // them all and adds nothing.
    constexpr qsizetype shown = 10;
    if (keys.size() <= shown)
        return keys.join(QStringLiteral(", "));
    return QStringList(keys.mid(0, shown)).join(QStringLiteral(", ")) +
           QStringLiteral(" and %1 more").arg(number_texts::count(keys.size() - shown));
}

} // namespace

namespace settings_import {

bool isSecret(const QString& key) {
    return secretKeys().contains(key);
}

// Export and import are not mirror images: a network address or a program path is written to the
// file, although an import of that same file leaves it out.
bool isExported(const QString& key) {
    return !isSecret(key) && key != QLatin1String(sk::SETTINGS_IMPORTS_UNTOLD);
}

// Judges the key alone. read() may still leave out a member with an importable key because of its
// value.
bool isImportable(const QString& key) {
    return !refusalReason(key) && isKnown(key);
}

// The secret comes first, then the table, then the bounds of built keys, and the first match gives
// the reason. No reason does not mean the key is taken: an unknown key also yields nullopt, so
// callers must ask isKnown() too.
std::optional<QString> refusalReason(const QString& key) {
    if (isSecret(key))
        return QStringLiteral("it is a secret, never written to a settings file");
    const auto refused = refusedKeys().find(key);
    if (refused != refusedKeys().end())
        return refused->second;
    return beyondBounds(key);
}

SettingsImportReading read(const QString& path) {
    settings_file::Members file = settings_file::readMembers(path);
    SettingsImportReading reading;
    // A refused file returns with no entries and nothing left out, so callers have to look at
    // `refusal` before they take an empty reading for an empty file.
    if (!file.refusal.isEmpty()) {
        reading.refusal = file.refusal;
        return reading;
    }
    // Groups form in the order their reasons first occur. Keys A and C refused as addresses with B
    // as a folder between them give "address: A, C" and then "folder: B". The reason text itself
    // is the group's key, so two wordings make two groups.
    const auto leaveOut = [&reading](const QString& key, const QString& why) {
        const auto group = std::ranges::find_if(
            reading.leftOut, [&why](const auto& known) { return known.first == why; });
        if (group == reading.leftOut.end())
            reading.leftOut.append({why, {key}});
        else
            group->second.append(key);
    };
    for (settings_file::Member& member : file.members) {
        const QString& key = member.key;
        // Asked before the known-key test, as many refused keys are not in knownKeys() and would
        // otherwise be called unknown.
        if (const std::optional<QString> reason = refusalReason(key)) {
            leaveOut(key, *reason);
            continue;
        }
        const std::optional<SettingType> type = setting_types::of(key);
        // Both conditions are needed: the type is dereferenced below, and a key may have a type in
        // the settings table without being one the import takes.
        if (!type || !isKnown(key)) {
            leaveOut(key, QStringLiteral("it is not a setting of this application"));
            continue;
        }
        // A value of the wrong type is left out and not converted, so a text "5" is not turned
        // into a number unless the setting's type accepts texts.
        const std::optional<QVariant> setting = asRead(*type, member.value);
        if (!setting) {
            leaveOut(key, QStringLiteral("expects %1, the file holds %2")
                              .arg(type->description(), setting_types::describe(member.value)));
            continue;
        }
        // Compares the converted value by exact text: other upper or lower case, or a space around
        // it, leaves the setting out.
        if (const auto choices = choiceKeys().find(key);
            choices != choiceKeys().end() && !choices->second.contains(setting->toString())) {
            // The separator carries the inner quotation marks: the texts A and B come out as
            // expects "A" or "B". The file's own text is not repeated in the message.
            leaveOut(key, QStringLiteral("expects \"%1\", the file holds another text")
                              .arg(choices->second.join(QStringLiteral("\" or \""))));
            continue;
        }
        // A single text is wrapped in a list so that both shapes take the same check. One bad name
        // leaves out the whole setting, not just that name. An empty list passes, as it has no
        // name to fail, while a single empty text does not.
        if (holdsDatabaseNames(key) &&
            !std::ranges::all_of(setting->typeId() == QMetaType::QStringList
                                     ? setting->toStringList()
                                     : QStringList{setting->toString()},
                                 isPlainFileName)) {
            leaveOut(key, QStringLiteral("it holds a database name that is not a plain file name"));
            continue;
        }
        // The reader delivers a repeated key once, so a key occurs at most once among the entries.
        reading.entries.append({key, *setting});
    }
    // Logs one line for each reason. The two-argument arg() fills both places in one pass, so a
    // key from the file that contains "%2" is printed as it is.
    for (const auto& [why, keys] : reading.leftOut)
        qInfo().noquote()
            << QStringLiteral("settings import: %1 left out, %2").arg(listed(keys), why);
    return reading;
}

} // namespace settings_import

} // namespace velmar
