/*
 * Says which JSON kinds a stored setting may have and puts expected and found kinds into words. A
 * key is looked up in a fixed table and, failing that, matched against the composed keys that
 * built_setting_keys recognises; a key unknown to both has no type. The resulting SettingType is a
 * set of kinds: accepts() tests a value against it and description() names its members. Callers
 * can thus look up a key, test the value and, on a mismatch, set description() beside describe().
 */
#include "shell/setting_types.h"

#include "shell/built_setting_keys.h"

#include <string_view>
#include <unordered_map>

namespace velmar {

namespace {

using Json = nlohmann::ordered_json;

// Short names for the table below; joining them with | gives a type that accepts more than one
// kind.
constexpr SettingKind Bool = SettingKind::Bool;
constexpr SettingKind Int = SettingKind::Int;
constexpr SettingKind Real = SettingKind::Real;
constexpr SettingKind Text = SettingKind::Text;
constexpr SettingKind TextList = SettingKind::TextList;

// An empty array counts as a list of texts, since no element contradicts it; ["a", 1] does not,
// because one element of another kind is enough to fail.
bool isTextList(const Json& value) {
    if (!value.is_array())
        return false;
    for (const Json& element : value)
        if (!element.is_string())
            return false;
    return true;
}

// Looks a key up by a view of its text, without a copy.
struct KeyHash {
    using is_transparent = void;
    // A std::string key converts to a view and so hashes like a view of the same characters. The
    // lookup by view needs both this transparent hash and the transparent std::equal_to<> in the
    // map's type; dropping either would make find() demand a std::string.
    std::size_t operator()(std::string_view key) const {
        return std::hash<std::string_view>{}(key);
    }
};

// Keys are the texts the subsystems store them under; each subsystem's key header names them.
const std::unordered_map<std::string, SettingType, KeyHash, std::equal_to<>>& fixedTypes() {
    // Filled on the first call and constant afterwards. Keys must match exactly what is stored,
    // including the space at the end of the two "..._DATABASES_SELECTED " keys. A key listed twice
    // would silently keep just one of its types.
    static const std::unordered_map<std::string, SettingType, KeyHash, std::equal_to<>> types{
        // The shell: theme, folders, window size.
        {"APPL_THEME", Text},
        {"COLOR_PAR", Int},
        {"APPL_WORK_LOCAL_PATH", Text},
        {"APPL_LOCALPATH", Text},
        {"contextwidth", Real},
        {"contextHeigth", Real},
        {"WINDOW_OPENING_WIDTH", Real},
        {"WINDOW_OPENING_HEIGHT", Real},
        {"SEED_KEY_PROGRAM", Text},
        {"ARXML_CONVERTER_PATH", Text},
        {"FIRMWARE_SIGNING_TOOL", Text},
        {"swVersionStr", Text},

        // The box link: connection, Wi-Fi, relay server and MQTT broker, and its secrets.
        {"CONNECTION_TYPE", Int},
        {"autoconnectBo", Bool},
        {"SERIAL_PORT", Text},
        {"VALIDE_IP_PREF_TAG", Text},
        {"VALIDE_IP_SSID_TAG", Text},
        {"VALIDE_IP_PASSWORD_TAG", Text},
        {"BOX_DEFAULT_ADDRESS", Text},
        {"BOX_AP_DEFAULT_PASSWORD", Text},
        {"WLAN_INTERFACE", Text},
        {"STATION_MODE", Bool},
        {"WIFI_MODE", Text},
        {"BOX_LINK_KEY", Text},
        {"BOX_LINK_IV", Text},
        {"_controllerLocalServerIp", Text},
        {"_controllerLocalServerPort", Text},
        {"LOCAL_SERVER_ENABLE", Bool},
        {"LOCAL_SERVER_VARIANT", Text},
        {"MQTT_SERVER_TAG", Text},
        {"MQTT_DEFAULT_BROKER", Text},
        {"MQTT_SERVER_ENABLE", Bool},
        {"MQTT_SERVER_VARIANT", Text},

        // The bus parameters the box gets, and the box-setting dialogs.
        {"CAN/LIN", Text},
        {"CAN_CHANNEL", Text},
        {"ISOTP_TAG", Text},
        {"CAN_BAUDRATE", Text},
        {"CAN_FD_BAUDRATE", Text},
        {"CAN_FD_Nominal_BAUDRATE", Text},
        {"CANFD_PREF_TAG", Text},
        {"CANFD_PREF_TAG0", Bool},
        {"CAN1_FD_payload", Text},
        {"isoTp_payload", Text},
        {"LIN_BAUDRATE", Text},
        {"CONFIGURE_UART_TAG", Text},
        // Indexes that the dialogs also read from a text of digits.
        {"SCHEDULER_ACTIVE", Int | Text},
        {"NAD_SELECTED", Int | Text},
        {"ACTIONS_SELECTED", Int | Text},
        {"NAD_SELECTED_BO", Bool},
        {"NAD_SELECTED_EDITED", Text},
        {"MODE_LIST", TextList},
        {"MODE_CONNECTION_LIST", TextList},
        {"startAction", TextList},

        // The bus databases.
        {"CAN_DATABASES", TextList},
        {"LIN_DATABASES", TextList},
        {"CAN_DATABASES_SELECTED ", Text},
        {"LIN_DATABASES_SELECTED ", Text},
        {"DBC_FILE_PATH", Text},
        {"LDF_FILE_PATH", Text},
        {"DBC_REFUSED_FILE", Text},
        {"LDF_REFUSED_FILE", Text},
        {"LAYOUT_NOT_SAVED", TextList},
        {"CONFIG_CHANGER", Bool},
        {"PREF_CAN_NUMBER", Text},
        {"LIN_LIST_COUNT", Int},
        {"CAN_LIN_SW", Bool},
        {"LIN_NAD", Int},
        {"NAD_LIST", TextList},
        {"SCHEDULER_LIST", TextList},
        {"APPL_FILE_PASSWORD", Text},

        // The message cards and their transmit editor.
        {"integer/HEX", Bool},
        {"NUMBER_TYPE", Text},
        {"RAW_SIGNAL", Bool},
        {"SEED_KEY_PREF_TAG", Bool},
        {"SEED_SECURITY_LEVEL_TAG", Text},
        {"APPL_DLL_LOCAL_PATH", Text},
        {"APPL_SEED_OPTION_PATH", Text},

        // Diagnostics.
        {"UDS_DIAG_SETT_TAG", Bool},
        {"UDS_APPL_DLL_LOCAL_PATH", Text},
        {"UDS_APPL_DLL_CONFIG_LOCAL_PATH", Text},
        {"HEX/integer", Bool},
        {"drawerName", TextList},
        {"drawerType", TextList},

        // The main page.
        {"NOTIFICATION_PREF_TAG", Bool},
        {"NOTIFICATION_ID", Text},
        {"numberOfIconBar", Int},
        {"onWeightChanged", Real},
        {"VISUALIZER_PROGRAM", Text},
        {"HELP_ADDRESS", Text},

        // The trace.
        {"FILTER_PREF", TextList},
        {"FILTER_PREF_IDS", TextList},
        {"FILTER_PREF_LENGTH", Int},
        {"FILTER_PREF_COUNTER", Int},
        {"MEMORY_PREF_TAG", Real},
        {"toogleScrollMode", Bool},
        {"toogleTimeMode", Bool},
        {"opacityBottomSheet", Bool},
        {"messageIdData", Real},
        {"Trace on/off", Bool},

        // The box firmware and the self-update.
        {"HW_VERSION", Text},
        {"FIRMWARE_PREF_TAG", Bool},
        {"BIN_WATCHFILE", Text},
        {"UPDATE_PUBLIC_KEY", Text},
        {"UPDATE_DOCUMENT_URL", Text},

        // The settings imports stored that no page has told yet.
        {"SETTINGS_IMPORTS_UNTOLD", TextList},
    };
    return types;
}

// A layout slot holds "message/signals" as a text; one written by an older version as a list of
// texts is read through its first element. A services tree group holds its service lines.
std::optional<SettingType> builtType(std::string_view key) {
    if (built_setting_keys::layoutSlot(key))
        return Text | TextList;
    if (built_setting_keys::serviceGroup(key))
        return TextList;
    return std::nullopt;
}

} // namespace

// The value's own kind picks the test, with no conversion between text and number: "3" does not
// pass for a setting that is Int alone, but does for one declared Int | Text.
bool SettingType::accepts(const Json& value) const {
    if (value.is_boolean())
        return includes(Bool);
    // A whole number also satisfies Real, because a width of 800 may be written without a decimal
    // point. The reverse does not hold: 3.0 is parsed as a floating-point number and fails for an
    // Int setting.
    if (value.is_number_integer())
        return includes(Int) || includes(Real);
    if (value.is_number_float())
        return includes(Real);
    if (value.is_string())
        return includes(Text);
    // Arrays, objects and null arrive here. isTextList() refuses the last two, so null is not
    // accepted for any type.
    return includes(TextList) && isTextList(value);
}

QString SettingType::description() const {
    // The order here is the order in the sentence: Int | Text reads "a whole number or a text",
    // whichever way round the type was written.
    static const std::pair<SettingKind, const char*> names[] = {
        {Bool, "a bool"}, {Int, "a whole number"},       {Real, "a number"},
        {Text, "a text"}, {TextList, "a list of texts"},
    };
    QStringList kinds;
    for (const auto& [kind, name] : names)
        if (includes(kind))
            kinds.append(QString::fromLatin1(name));
    return kinds.join(QStringLiteral(" or "));
}

namespace setting_types {

std::optional<SettingType> of(const QString& key) {
    // The temporary UTF-8 string lives until the call returns, and the result is a type that keeps
    // no view of it.
    return ofUtf8(key.toStdString());
}

// A fixed entry takes precedence over a composed-key match. Nullopt means that the key is unknown,
// not that any value is allowed.
std::optional<SettingType> ofUtf8(std::string_view key) {
    const auto found = fixedTypes().find(key);
    if (found != fixedTypes().end())
        return found->second;
    return builtType(key);
}

// The fixed table is not consulted, so true means that the key has the form of a layout slot or
// service group, whether or not such a setting is stored.
bool isBuiltKey(const QString& key) {
    return builtType(key.toStdString()).has_value();
}

// Uses the same words as description(), so that expected and found kinds read alike in one
// message; a change of wording belongs in both.
QString describe(const Json& value) {
    if (value.is_boolean())
        return QStringLiteral("a bool");
    if (value.is_number_integer())
        return QStringLiteral("a whole number");
    if (value.is_number_float())
        return QStringLiteral("a number");
    if (value.is_string())
        return QStringLiteral("a text");
    // Must come before the plain array test, which would match these lists too. [] and ["a"] give
    // "a list of texts", [1] gives "a list".
    if (isTextList(value))
        return QStringLiteral("a list of texts");
    if (value.is_array())
        return QStringLiteral("a list");
    if (value.is_object())
        return QStringLiteral("an object");
    return QStringLiteral("null");
}

// The order is that of the hash map and therefore unspecified; a caller that needs a stable order
// has to sort. Composed keys are absent, as they are recognised by their form and not listed.
QStringList fixedKeys() {
    QStringList keys;
    for (const auto& entry : fixedTypes())
        keys.append(QString::fromStdString(entry.first));
    return keys;
}

} // namespace setting_types

} // namespace velmar
