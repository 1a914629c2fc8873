/*
 * Finds the on-screen name of a stored setting in steps: a fixed table first, then two helpers for
 * keys composed of parts, and finally the key itself, so an unknown key still gives a text to
 * show. Splitting a composed key is left to built_setting_keys; the code here turns the parts into
 * words and shifts numbers that start at 0 to the counting used on screen. The tables are
 * function-local statics, filled at first use and constant afterwards.
 */
#include "shell/setting_names.h"

#include "shell/built_setting_keys.h"

#include <QHash>
#include <QStringList>

#include <string_view>
#include <unordered_map>

namespace velmar {

namespace {

// Settings that some page shows; those missing here (counts and flags the application keeps for
// itself, window sizes, addresses and records no page shows) go by their key.
const QHash<QString, QString>& shownNames() {
    // The lambda fills the hash once, on the first call; later calls return a reference to the
    // same object, which of() relies on when it compares iterators from two calls.
    static const QHash<QString, QString> names = [] {
        // Keys are matched character by character, including case and spaces. "integer/HEX" and
        // "HEX/integer" are two different settings, and the two "..._DATABASES_SELECTED " keys end
        // in a space; without that space they would not be found and the raw key would be shown.
        const std::pair<const char*, const char*> entries[] = {
            // The settings page, by the titles of its rows.
            {"APPL_THEME", "Dark Theme / Light Theme"},
            {"COLOR_PAR", "accent colour (Personalization)"},
            {"APPL_WORK_LOCAL_PATH", "WorkPath"},
            {"VALIDE_IP_PREF_TAG", "VelmarBox IP"},
            {"CAN/LIN", "CAN/LIN Variant"},
            {"CAN_BAUDRATE", "CAN0 baudrate"},
            {"CAN_FD_Nominal_BAUDRATE", "CAN1 FD Arbitration baudrate"},
            {"CAN_FD_BAUDRATE", "CAN1 FD Data baudrate"},
            {"CANFD_PREF_TAG0", "bit rate switch enable"},
            // The same switch as last sent to the box, beside the switch's own setting.
            {"CANFD_PREF_TAG", "bit rate switch enable (as sent to the VelmarBox)"},
            {"CAN1_FD_payload", "CAN1 FD payload"},
            {"ISOTP_TAG", "IsoTP CAN Ids"},
            {"isoTp_payload", "Iso Tp payload"},
            {"LIN_BAUDRATE", "set LIN Baudrate"},
            {"LOCAL_SERVER_ENABLE", "Enable Local Server"},
            {"LOCAL_SERVER_VARIANT", "local server variant"},
            {"_controllerLocalServerIp", "Add Ip Adress (Local Server Data)"},
            {"_controllerLocalServerPort", "Add Port (Local Server Data)"},
            {"MQTT_SERVER_ENABLE", "Enable mqtt Server"},
            {"MQTT_SERVER_VARIANT", "Mqtt server variant"},
            {"MQTT_SERVER_TAG", "MQTT Server Data"},
            {"Trace on/off", "Save Messages in WorkPath"},
            {"FIRMWARE_PREF_TAG", "Allow VelmarBox Firmware Update automatically"},
            {"MEMORY_PREF_TAG", "Trace Memory Buffer Size"},
            {"SEED_KEY_PREF_TAG", "Seed/Key"},
            {"APPL_DLL_LOCAL_PATH", "Seed/Key DLL"},
            {"APPL_SEED_OPTION_PATH", "Options File"},
            {"SEED_SECURITY_LEVEL_TAG", "Security Level"},
            {"UDS_DIAG_SETT_TAG", "UDS Diagnose Service Callbacks"},
            {"UDS_APPL_DLL_LOCAL_PATH", "UDS Callback DLL"},
            {"UDS_APPL_DLL_CONFIG_LOCAL_PATH", "UDS Config File"},
            {"NOTIFICATION_PREF_TAG", "Notifications"},
            {"NOTIFICATION_ID", "set message ID (Notifications)"},
            {"ARXML_CONVERTER_PATH", "ARXML converter"},
            {"FIRMWARE_SIGNING_TOOL", "Firmware signing tool"},
            {"SEED_KEY_PROGRAM", "Seed/Key program"},
            {"UPDATE_DOCUMENT_URL", "Update document"},

            // The top bar and the dialogs of its buttons and menu.
            {"VISUALIZER_PROGRAM", "open VelmarVisualizer (top bar)"},
            {"CONNECTION_TYPE", "Select connection mode"},
            {"MODE_CONNECTION_LIST", "choices (Select connection mode)"},
            {"MODE_LIST", "choices (Select VELMARBOX mode)"},
            {"CAN_CHANNEL", "Select CAN Channel"},
            {"SCHEDULER_ACTIVE", "Select Lin Scheduler"},
            {"SCHEDULER_LIST", "choices (Select Lin Scheduler)"},
            {"NAD_SELECTED", "Select Nad"},
            {"NAD_LIST", "choices (Select Nad)"},
            {"NAD_SELECTED_BO", "customize (Select Nad)"},
            {"NAD_SELECTED_EDITED", "customized Nad (Select Nad)"},
            {"ACTIONS_SELECTED", "start Action"},
            {"startAction", "service name (start Action)"},
            {"SERIAL_PORT", "Serial Port (Connect to VelmarBox)"},
            {"STATION_MODE", "Station Mode (Connect to VelmarBox)"},
            {"VALIDE_IP_SSID_TAG", "Network (Connect to VelmarBox)"},
            {"WLAN_INTERFACE", "Wlan Interface (Connect to VelmarBox)"},
            {"WIFI_MODE", "Wifi Mode (VelmarBox Wifi Setting)"},
            {"VALIDE_IP_PASSWORD_TAG", "Enter station password (VelmarBox Wifi Setting)"},
            {"BIN_WATCHFILE", "bin File (Update VelmarBox)"},
            {"CAN_DATABASES", "DataBase list of CAN Variant (Select Database)"},
            {"CAN_DATABASES_SELECTED ", "DataBase of CAN Variant (Select Database)"},
            {"LIN_DATABASES", "DataBase list of LIN Variant (Select Database)"},
            {"LIN_DATABASES_SELECTED ", "DataBase of LIN Variant (Select Database)"},
            {"DBC_FILE_PATH", "Use Last file (Import dbc/arxml File)"},
            {"LDF_FILE_PATH", "Use Last file (Import LDF File)"},

            // The trace sheet.
            {"NUMBER_TYPE", "Select number type (Data Trace)"},
            {"toogleScrollMode", "toogle Scroll Mode (Data Trace)"},
            {"toogleTimeMode", "toogle timeStamp Mode (Data Trace)"},
            {"messageIdData", "D0-D1-D2-D3... column width (Data Trace)"},
            {"opacityBottomSheet", "collapse arrow (Informations)"},
            {"HW_VERSION", "HW Version (VelmarBox Information)"},
            {"FILTER_PREF", "checked messages (Configuration of Trace Filter)"},
            {"FILTER_PREF_IDS", "identifiers of the checked messages (Configuration of Trace "
                                "Filter)"},
            {"FILTER_PREF_LENGTH", "number of messages (Configuration of Trace Filter)"},
            {"FILTER_PREF_COUNTER", "SelectAll / UnselectAll (Configuration of Trace Filter)"},

            // The message cards and their transmit editor.
            {"integer/HEX", "integer/HEX (message card)"},
            {"RAW_SIGNAL", "RAW SIGNAL (message card)"},
            {"numberOfIconBar", "zoom (Signal Groups)"},

            // The diagnostics.
            {"HEX/integer", "integer/HEX (Diagnose Window)"},
            {"drawerName", "service name (Diagnose Window)"},
            {"drawerType", "Protocol (Diagnose Window)"},
        };
        // insert() replaces an earlier entry with the same key, so if a key were listed twice, the
        // later name would be the one shown.
        QHash<QString, QString> byKey;
        for (const auto& [key, name] : entries)
            byKey.insert(QString::fromLatin1(key), QString::fromLatin1(name));
        return byKey;
    }();
    return names;
}

// A layout slot, by the element its signal chooser asks for ("Select Plot Element :"). The bottom
// bar's slots count from 1 already (its tab 0 takes no signal); the others from 0.
std::optional<QString> layoutSlotName(const QString& key) {
    // Nullopt means that the key is not a layout slot at all, which lets of() go on to the next
    // kind of key.
    const std::optional<built_setting_keys::LayoutSlot> slot = built_setting_keys::layoutSlot(key);
    if (!slot)
        return std::nullopt;
    // Each element maps to its wording and to the number added to its slot. With 1, slot 2 of
    // "SET_PLOT_ELEMENTS" becomes "Plot Element 3"; with 0, slot 2 of "BottomNavigationBar" stays
    // "Bottom BAR Element 2".
    static const std::unordered_map<std::string_view, std::pair<const char*, int>> elements{
        {"ICON_ELEMENTS", {"Icons Element", 1}},
        {"GAUGE_ELEMENTS", {"Gauge Element", 1}},
        {"SET_PLOT_ELEMENTS", {"Plot Element", 1}},
        {"SET_GRID_STAT_ELEMENTS", {"Grid Element", 1}},
        {"BottomNavigationBar", {"Bottom BAR Element", 0}},
    };
    // at() throws std::out_of_range for an element without an entry, so each element that
    // layoutSlot() can return needs a row in the table above. A new kind of slot has to be added
    // here as well.
    const auto& [element, firstCounted] = elements.at(slot->element);
    // The variant and channel are passed with their lengths because a string view need not end in
    // a null character. Both go into one arg() call, which fills %3 and %4 together, so a percent
    // sign in the variant could not be taken for a place marker.
    return QStringLiteral("%1 %2 (%3 %4)")
        .arg(QLatin1String(element))
        .arg(slot->slot + firstCounted)
        .arg(QLatin1String(slot->variant.data(), qsizetype(slot->variant.size())),
             QLatin1String(slot->channel.data(), qsizetype(slot->channel.size())));
}

// A group of the UDS services tree, by the group's name there; a group beyond the four the tree
// starts with by its number.
std::optional<QString> serviceGroupName(const QString& key) {
    // The position in this list is the group's number, so the order must stay as it is: swapping
    // two names would label the stored groups wrongly.
    static const QStringList groups{
        QStringLiteral("DiagnosticSessionControl"), QStringLiteral("ReadDataByIdentifier"),
        QStringLiteral("WriteDataByIdentifier"), QStringLiteral("WriteDataByIdentifier_switch")};
    const std::optional<qint64> group = built_setting_keys::serviceGroup(key);
    if (!group)
        return std::nullopt;
    // The number counts from 0 and must not be negative, since only the upper bound is tested.
    // Group 1 gives "ReadDataByIdentifier", while group 4 lies past the list and gives "service
    // group 5".
    const QString name = *group < groups.size()
                             ? groups[*group]
                             : QStringLiteral("service group %1").arg(*group + 1);
    return name + QStringLiteral(" (Diagnose Services)");
}

} // namespace

namespace setting_names {

// The fixed table is asked first, so an entry there would override the composed name of a layout
// slot or service group.
QString of(const QString& key) {
    // constFind() tells a missing key from a present one without adding an entry or copying the
    // name.
    const auto shown = shownNames().constFind(key);
    if (shown != shownNames().cend())
        return *shown;
    if (std::optional<QString> name = layoutSlotName(key))
        return *name;
    if (std::optional<QString> name = serviceGroupName(key))
        return *name;
    // A setting added without a row in the table ends up here, and messages then show its raw key.
    return key;
}

} // namespace setting_names

} // namespace velmar
