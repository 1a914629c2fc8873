#include "firmware/settings_transfer.h"

#include "boxlink/box_command_sink.h"
#include "boxlink/box_link_keys.h"
#include "boxlink/box_settings_commands.h"
#include "boxlink/mqtt_keys.h"
#include "boxlink/relay_keys.h"
#include "boxlink/wifi_keys.h"
#include "busdb/busdb_keys.h"
#include "busdb/import_dialogs.h"
#include "busdb/import_keys.h"
#include "busdb/lin_keys.h"
#include "firmware/firmware_keys.h"
#include "firmware/self_update_keys.h"
#include "firmware/settings_file_keys.h"
#include "firmware/settings_file_members.h"
#include "platform/file_replace.h"
#include "platform/secret_store.h"
#include "shell/application_version.h"
#include "shell/firmware_signing_tool.h"
#include "shell/pref_service.h"
#include "shell/seed_key_program.h"
#include "shell/setting_names.h"
#include "shell/setting_types.h"
#include "shell/shell_keys.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent>

#include <nlohmann/json.hpp>

#include <array>
#include <map>
#include <set>

namespace velmar {

namespace {

using Json = nlohmann::ordered_json;
namespace sk = settings_file_keys;

constexpr auto NO_FILE_SELECTED = "no file is selected";

// Secrets: never written to the file.
const std::set<QString>& secretKeys() {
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
    static const std::map<QString, QString> keys = [] {
        const QString program =
            QStringLiteral("it names a program or library to run, or a file that one reads");
        const QString options =
            QStringLiteral("it holds the options handed to the seed/key program");
        const QString address = QStringLiteral("it names a network address");
        const QString folder = QStringLiteral("it names a folder the application writes to");
        const QString acting = QStringLiteral("it switches on what acts without asking");
        const QString record = QStringLiteral("it records the state of this machine");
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
            // The database files this machine could not read.
            {DBC_REFUSED_FILE, record},
            {LDF_REFUSED_FILE, record},
        };
        std::map<QString, QString> reasons;
        for (const auto& [key, reason] : refused)
            reasons.emplace(QString::fromLatin1(key), reason);
        return reasons;
    }();
    return keys;
}

// The settings of the bus, the box, the layout, the views and the databases that the import
// takes.
const std::set<QString>& knownKeys() {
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

// The member's value as its setting is read (a whole number as a real one where a real one is
// read); nullopt when the setting is read as another type.
std::optional<QVariant> asRead(const QString& key, const Json& value) {
    const std::optional<SettingType> type = setting_types::of(key);
    if (!type || !type->accepts(value))
        return std::nullopt;
    if (value.is_number_integer() && !type->includes(SettingKind::Int))
        return QVariant(value.get<double>());
    if (value.is_boolean())
        return QVariant(value.get<bool>());
    if (value.is_number_integer())
        return QVariant(qlonglong(value.get<qint64>()));
    if (value.is_number_float())
        return QVariant(value.get<double>());
    if (value.is_string())
        return QVariant(QString::fromStdString(value.get<std::string>()));
    QStringList list;
    for (const Json& item : value)
        list.append(QString::fromStdString(item.get<std::string>()));
    return QVariant(list);
}

// The settings holding database names, which are joined into the paths of the stored databases.
bool holdsDatabaseNames(const QString& key) {
    return key == QLatin1String(CAN_DATABASES) || key == QLatin1String(LIN_DATABASES) ||
           key == QLatin1String(CAN_DATABASES_SELECTED) ||
           key == QLatin1String(LIN_DATABASES_SELECTED);
}

bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

bool holdsProtectedText(const QVariant& value) {
    const auto isProtected = [](const QString& text) {
        return SecretStore::isProtected(text) || text.contains(QLatin1String("vsec1:"));
    };
    if (value.typeId() == QMetaType::QStringList)
        return std::ranges::any_of(value.toStringList(), isProtected);
    return value.typeId() == QMetaType::QString && isProtected(value.toString());
}

// JSON text as ISO-8859-1, one byte per character. A character beyond ISO-8859-1 is written as a
// \u escape of its UTF-16 code unit (one outside the BMP as its surrogate pair), which every JSON
// reader reads back unchanged. JSON's own syntax is ASCII, so such a character only occurs inside
// a string, where an escape may stand for any character.
QByteArray latin1Json(const QString& json) {
    QByteArray bytes;
    bytes.reserve(json.size());
    for (const QChar c : json) {
        if (c.unicode() <= 0xFF)
            bytes.append(char(c.unicode()));
        else
            bytes.append("\\u").append(QByteArray::number(c.unicode(), 16).rightJustified(4, '0'));
    }
    return bytes;
}

std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// The JSON value of a stored setting; nullopt for a type the file does not carry.
std::optional<Json> jsonOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return Json(value.toBool());
    case QMetaType::LongLong:
    case QMetaType::Int:
        return Json(value.toLongLong());
    case QMetaType::Double:
        return Json(value.toDouble());
    case QMetaType::QString:
        return Json(utf8(value.toString()));
    case QMetaType::QStringList: {
        Json list = Json::array();
        for (const QString& item : value.toStringList())
            list.push_back(utf8(item));
        return list;
    }
    default:
        return std::nullopt;
    }
}

// The names a summary lists of one kind before it counts the rest.
constexpr qsizetype LISTED_NAMES = 10;

// "A, B, C and 4 more".
QString listed(const QStringList& names) {
    if (names.size() <= LISTED_NAMES)
        return names.join(QStringLiteral(", "));
    return QStringList(names.mid(0, LISTED_NAMES)).join(QStringLiteral(", ")) +
           QStringLiteral(" and %1 more").arg(names.size() - LISTED_NAMES);
}

// The settings as the user knows them, listed as above.
QString listedByName(const QStringList& keys) {
    QStringList names;
    for (const QString& key : keys.mid(0, LISTED_NAMES))
        names.append(setting_names::of(key));
    return listed(names + keys.mid(LISTED_NAMES));
}

// The keys whose imported value differs from the one stored.
QStringList changedSettings(const SettingsTransfer::Entries& entries) {
    QStringList changed;
    for (const auto& [key, value] : entries)
        if (PrefService::get(key) != value)
            changed.append(key);
    return changed;
}

// The settings the page applies with the bus parameters it sends the box: those of
// "WRITE_ALL_PARAMETERS" (which the settings page reads when it opens) and the connection type.
const QSet<QString>& appliedWithTheBusParameters() {
    static const QSet<QString> settings = [] {
        QSet<QString> applied;
        for (const char* key :
             {keys::CONNECTION_TYPE, sk::ISOTP_TAG, sk::CAN_FD_BAUDRATE, sk::CAN_BAUDRATE,
              sk::LIN_BAUDRATE, sk::CANFD_PREF_TAG, sk::CAN1_FD_PAYLOAD, sk::ISOTP_PAYLOAD,
              sk::CAN_FD_NOMINAL_BAUDRATE})
            applied.insert(QString::fromLatin1(key));
        return applied;
    }();
    return settings;
}

// How many settings came back from `fileName` and what was left out, by why.
QString takenAndLeftOut(const QString& fileName, const SettingsTransfer::ImportReading& reading) {
    const qsizetype taken = reading.entries.size();
    QString summary =
        taken == 0   ? QStringLiteral("No setting came back from %1.").arg(fileName)
        : taken == 1 ? QStringLiteral("1 setting came back from %1.").arg(fileName)
                     : QStringLiteral("%1 settings came back from %2.").arg(taken).arg(fileName);
    if (reading.leftOut.isEmpty())
        return summary;
    summary += QStringLiteral("\n\nLeft out:");
    for (const auto& [why, keys] : reading.leftOut)
        summary += QStringLiteral("\n- %1: %2").arg(listedByName(keys), why);
    return summary;
}

// The changed settings that the page reads only when it is built, but for `applied`.
QString afterRestart(const QStringList& changed, const QSet<QString>& applied) {
    QStringList later;
    for (const QString& key : changed)
        if (!applied.contains(key))
            later.append(key);
    if (later.isEmpty())
        return {};
    return QStringLiteral(" These take effect after a restart (\"restart application\" in the app "
                          "bar): %1.")
        .arg(listedByName(later));
}

QString text(const char* key, const char* fallback) {
    const QVariant value = PrefService::get(QString::fromLatin1(key));
    return value.isValid() ? value.toString() : QString::fromLatin1(fallback);
}

// The decimal position of the setting among `names`, -1 when absent.
template <std::size_t N>
QString position(const char* key, const char* fallback, const std::array<const char*, N>& names) {
    const QString value = text(key, fallback);
    for (std::size_t i = 0; i < N; ++i)
        if (value == QLatin1String(names[i]))
            return QString::number(i);
    return QStringLiteral("-1");
}

constexpr std::array<const char*, 8> payloadNames{"CAN_PLSIZE_8",  "CAN_PLSIZE_12", "CAN_PLSIZE_16",
                                                  "CAN_PLSIZE_20", "CAN_PLSIZE_24", "CAN_PLSIZE_32",
                                                  "CAN_PLSIZE_48", "CAN_PLSIZE_64"};

} // namespace

SettingsTransfer::SettingsTransfer(BoxCommandSink* box, QObject* parent)
    : QObject(parent), _box(box) {}

SettingsTransfer::~SettingsTransfer() {
    // The page goes (a restart) while a file the user chose is read: a read of at most
    // settings_file::MAX_BYTES ends soon, and the settings it takes are not lost with the page.
    for (QFuture<ImportReading>& read : _reads) {
        const ImportReading reading = read.result();
        if (!reading.refusal.isEmpty() || reading.entries.isEmpty())
            continue;
        PrefService::setDefaultValues(reading.entries);
        qInfo().noquote() << QStringLiteral("settings import: %1 settings stored as the page went")
                                 .arg(reading.entries.size());
    }
}

QString SettingsTransfer::defaultFileName() {
    return QStringLiteral("preferences_v%1.json").arg(QLatin1String(APPLICATION_VERSION));
}

bool SettingsTransfer::isSecret(const QString& key) {
    return secretKeys().contains(key);
}

bool SettingsTransfer::isImportable(const QString& key) {
    if (refusalReason(key))
        return false;
    return knownKeys().contains(key) || setting_types::isBuiltKey(key);
}

std::optional<QString> SettingsTransfer::refusalReason(const QString& key) {
    if (isSecret(key))
        return QStringLiteral("it is a secret, never written to a settings file");
    const auto refused = refusedKeys().find(key);
    if (refused == refusedKeys().end())
        return std::nullopt;
    return refused->second;
}

QByteArray SettingsTransfer::exportText() {
    Json object = Json::object();
    for (const QString& key : PrefService::getKeys()) {
        const QVariant value = PrefService::get(key);
        if (isSecret(key) || holdsProtectedText(value))
            continue;
        if (const std::optional<Json> json = jsonOf(value))
            object[utf8(key)] = *json;
    }
    return latin1Json(QString::fromStdString(object.dump()));
}

bool SettingsTransfer::exportsetting(const QString& path) {
    if (path.isEmpty()) {
        emit toastRequested(QString::fromLatin1(NO_FILE_SELECTED), MESSAGE_MS);
        return false;
    }
    const FileReplaceResult written = replaceFileContent(path, exportText());
    if (!written.written) {
        emit messageRequested(QStringLiteral("Settings export"),
                              QStringLiteral("The settings file %1 cannot be written: %2")
                                  .arg(QDir::toNativeSeparators(path), written.error));
        return false;
    }
    return true;
}

SettingsTransfer::ImportReading SettingsTransfer::readImportFile(const QString& path) {
    settings_file::Members file = settings_file::readMembers(path);
    ImportReading reading;
    if (!file.refusal.isEmpty()) {
        reading.refusal = file.refusal;
        return reading;
    }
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
        if (const std::optional<QString> reason = refusalReason(key)) {
            leaveOut(key, *reason);
            continue;
        }
        const std::optional<SettingType> type = setting_types::of(key);
        if (!isImportable(key) || !type) {
            leaveOut(key, QStringLiteral("it is not a setting of this application"));
            continue;
        }
        const std::optional<QVariant> setting = asRead(key, member.value);
        if (!setting) {
            leaveOut(key, QStringLiteral("expects %1, the file holds %2")
                              .arg(type->description(), setting_types::describe(member.value)));
            continue;
        }
        if (holdsDatabaseNames(key) &&
            !std::ranges::all_of(setting->typeId() == QMetaType::QStringList
                                     ? setting->toStringList()
                                     : QStringList{setting->toString()},
                                 isPlainFileName)) {
            leaveOut(key, QStringLiteral("it holds a database name that is not a plain file name"));
            continue;
        }
        reading.entries.append({key, *setting});
    }
    for (const auto& [why, keys] : reading.leftOut)
        qInfo().noquote()
            << QStringLiteral("settings import: %1 left out, %2").arg(listed(keys), why);
    return reading;
}

void SettingsTransfer::importsetting(ImportDialogs& dialogs) {
    const QString path = dialogs.getFilePathAppl(QStringLiteral("select a preference json File"),
                                                 {QStringLiteral(".json")});
    if (path.isEmpty())
        emit toastRequested(QString::fromLatin1(NO_FILE_SELECTED), MESSAGE_MS);
    else
        importFile(path, Origin::Menu);
}

void SettingsTransfer::importFile(const QString& path, Origin origin,
                                  std::function<void(bool)> done) {
    const quint64 id = _nextRead++;
    QFuture<ImportReading> read = QtConcurrent::run(&SettingsTransfer::readImportFile, path);
    _reads.insert(id, read);
    read.then(this, [this, id, path, origin, done = std::move(done)](const ImportReading& reading) {
        _reads.remove(id);
        const bool ended = apply(path, origin, reading);
        if (done)
            done(ended);
    });
}

bool SettingsTransfer::apply(const QString& path, Origin origin, const ImportReading& reading) {
    const QString fileName = QFileInfo(path).fileName();
    if (!reading.refusal.isEmpty()) {
        emit toastRequested(
            QStringLiteral("%1 was not imported: %2").arg(fileName, reading.refusal), REFUSAL_MS);
        return false;
    }
    const QString taken = takenAndLeftOut(fileName, reading);
    if (reading.entries.isEmpty()) {
        emit imported(taken);
        return true;
    }
    const QStringList changed = changedSettings(reading.entries);
    PrefService::setDefaultValues(reading.entries);
    if (!_box) {
        emit imported(taken + QStringLiteral("\n\nThe page is built again with them."));
        emit softRestartRequested();
        return true;
    }
    const std::optional<QString> command = writeAllParameters(origin);
    if (!command) {
        emit imported(
            taken +
            QStringLiteral("\n\nThe box did not get the bus parameters: \"%1\" under %2 holds "
                           "fewer than four identifiers.")
                .arg(text(sk::ISOTP_TAG, ""),
                     setting_names::of(QString::fromLatin1(sk::ISOTP_TAG))) +
            afterRestart(changed, {}));
        return false;
    }
    emit connectionTypeChanged(
        PrefService::get(QString::fromLatin1(keys::CONNECTION_TYPE)).toLongLong());
    const bool sent = _box->sendList(command->toLatin1());
    emit imported(taken +
                  (sent ? QStringLiteral("\n\nThe box got the bus parameters.")
                        : QStringLiteral("\n\nThe bus parameters did not reach the box: its link "
                                         "is closed.")) +
                  afterRestart(changed, sent ? appliedWithTheBusParameters() : QSet<QString>()));
    return sent;
}

std::optional<QString> SettingsTransfer::writeAllParameters(Origin origin) {
    QString command = QStringLiteral("WRITE_ALL_PARAMETERS");

    const QString variant = text(CAN_LIN, CAN_VARIANT);
    const QByteArray variantCommand =
        QByteArray("SET_VARIANT") + (variant == QLatin1String(CAN_VARIANT) ? "C" : "L");
    QStringList codes;
    for (const char c : variantCommand)
        codes.append(QString::number(int(c)));
    command += u'[' + codes.join(QStringLiteral(", ")) + u']';

    command += QStringLiteral("CONNECTION_TYPE") +
               QString::number(
                   PrefService::get(QString::fromLatin1(keys::CONNECTION_TYPE)).toLongLong(), 16)
                   .toUpper();

    const QString isoTpTag = text(sk::ISOTP_TAG, "0x500/0x501/0x500/0x501");
    if (isoTpTag.contains(u'/')) {
        const QStringList parts = isoTpTag.split(u'/');
        if (parts.size() < 4)
            return std::nullopt;
        // Identifiers the box could not read leave the field out, as a tag without "/" does.
        command += BoxSettingsCommands::isoTpCommand(parts.mid(0, 4)).value_or(QString());
    }

    command += QStringLiteral("CAN_FD_BAUDRATE") +
               position<11>(sk::CAN_FD_BAUDRATE, "CAN DATA 500K",
                            {"CAN DATA 500K", "CAN DATA 833K", "CAN DATA 1M", "CAN DATA 1M5",
                             "CAN DATA 2M", "CAN DATA 3M", "CAN DATA 4M", "CAN DATA 5M",
                             "CAN DATA 6M7", "CAN DATA 8M", "CAN DATA 10M"});
    command += QStringLiteral("CAN_BAUDRATE") +
               position<8>(sk::CAN_BAUDRATE, "500KBITS",
                           {"25KBITS", "50KBITS ", "100KBITS", "125KBITS", "250KBITS", "500KBITS",
                            "800KBITS", "1MBITS"});

    // A rate that does not read or lies out of range leaves the field out.
    command +=
        BoxSettingsCommands::linBaudCommand(text(sk::LIN_BAUDRATE, "19200")).value_or(QString());

    command += QStringLiteral("CANFD_PREF_TAG") + text(sk::CANFD_PREF_TAG, "0");

    QString payload = position<8>(sk::CAN1_FD_PAYLOAD, "CAN_PLSIZE_8", payloadNames);
    if (payload == QLatin1String("-1") && origin == Origin::Menu)
        payload = QStringLiteral("0");
    command += QStringLiteral("CAN1_FD_payload") + payload;
    command += QStringLiteral("isoTp_payload") +
               position<8>(sk::ISOTP_PAYLOAD, "CAN_PLSIZE_8", payloadNames);
    command += QStringLiteral("CAN_FD_Nominal_BAUDRATE") +
               position<4>(sk::CAN_FD_NOMINAL_BAUDRATE, "CAN 125K",
                           {"CAN 125K", "CAN 250K", "CAN 500K", "CAN 1000K"});
    return command;
}

} // namespace velmar
