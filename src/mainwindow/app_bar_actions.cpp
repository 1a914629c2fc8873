/*
 * Supplies the main menu's fixed entries and turns stored settings and live values into the texts
 * the app bar shows. fromSettings() fills in the notification, variant and channel fields; the
 * page adds the rest before it asks for a tooltip, as the tooltip methods read nothing but the
 * model.
 */
#include "mainwindow/app_bar_actions.h"

#include "busdb/busdb_keys.h"
#include "mainwindow/mainwindow_keys.h"
#include "shell/pref_key.h"
#include "shell/pref_service.h"

#include <array>

namespace velmar {

namespace {

using enum AppBarActionsEnum;

constexpr std::array<AppBarMenuEntry, 13> entries{{
    {database, "Select DataBase", false},
    {connectionType, "Connection mode", false},
    {velmarBoxMode, "VELMARBOX mode", false},
    {can_lin_varaint, "CAN/LIN Simulation", false},
    {import_DBC_file, "Import dbc/arxml File", false},
    {import_LDF_file, "Import LDF File", false},
    {updateHardwareFirmare, "Update VelmarBox", true},
    {updateVelmar, "Check for new version", false},
    {configStation, "Wifi configuration", true},
    {exportsetting, "Export Settings", false},
    {importsetting, "Import Settings", true},
    {setting, "Preferences", false},
    {help, "Help", false},
}};

// Indexed by the enumerator's numeric value, so the order must match AppBarActionsEnum exactly: a
// value added in the middle of the enum needs its name at the same place here.
constexpr std::array<const char*, 13> names{
    "database",
    "connectionType",
    "velmarBoxMode",
    "can_lin_varaint",
    "import_DBC_file",
    "import_LDF_file",
    "updateHardwareFirmare",
    "updateVelmar",
    "configStation",
    "exportsetting",
    "importsetting",
    "setting",
    "help",
};

} // namespace

// The span views an array with static storage, so callers may keep it for the life of the program.
std::span<const AppBarMenuEntry> appBarMenuEntries() {
    return entries;
}

QString appBarActionName(AppBarActionsEnum value) {
    return QStringLiteral("AppBarActionsEnum.") +
           QString::fromLatin1(names.at(static_cast<std::size_t>(value)));
}

AppBarModel AppBarModel::fromSettings() {
    AppBarModel model;
    model.notificationsOn =
        PrefService::getBool(key(mainwindow_keys::NOTIFICATION_PREF_TAG)).value_or(false);
    // An unset variant reads as an empty text and so does not count as LIN.
    model.linVariant =
        PrefService::getString(key(CAN_LIN)).value_or(QString()) == QLatin1String(LIN_VARIANT);
    model.channel = PrefService::getString(key(CAN_CHANNEL)).value_or(key(CHANNEL0));
    return model;
}

QString AppBarModel::notificationTooltip() const {
    // The cast keeps the low 32 bits, so the default id -1 shows as FFFFFFFF and 0x1a3 as
    // 000001A3. toUpper() binds to the digits alone and leaves the words before them as they are.
    return QStringLiteral("Message ID 0X") +
           QStringLiteral("%1")
               .arg(static_cast<quint32>(notificationId), 8, 16, QLatin1Char('0'))
               .toUpper();
}

QString AppBarModel::busLoadTooltip() const {
    // The last percent sign has no digit after it, so arg() leaves it in place: 12.5 gives
    // "busload 12.50 %".
    return QStringLiteral("busload %1 %").arg(busLoadPercent, 0, 'f', 2);
}

QString AppBarModel::connectionTooltip() const {
    return boxGreeted ? QStringLiteral("VelmarBox is connected")
                      : QStringLiteral("connect to VelmarBox");
}

QString setVariantCommand(const QString& chosenVariant) {
    return QStringLiteral("SET_VARIANT") + (chosenVariant == QLatin1String(CAN_VARIANT)
                                                ? QStringLiteral("C")
                                                : QStringLiteral("L"));
}

} // namespace velmar
