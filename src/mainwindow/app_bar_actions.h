#pragma once

#include <QString>

#include <span>

namespace velmar {

// The main menu's entries, in menu order.
enum class AppBarActionsEnum {
    database,
    connectionType,
    velmarBoxMode,
    can_lin_varaint,
    import_DBC_file,
    import_LDF_file,
    updateHardwareFirmare,
    updateVelmar,
    configStation,
    exportsetting,
    importsetting,
    setting,
    help,
};

// One entry of the main menu: its label and whether it needs a box that has greeted.
struct AppBarMenuEntry {
    AppBarActionsEnum value;
    const char* label;
    bool needsGreetedBox;
};

// The 13 entries in menu order.
std::span<const AppBarMenuEntry> appBarMenuEntries();
// "AppBarActionsEnum." followed by the value's name.
QString appBarActionName(AppBarActionsEnum value);

// What the app bar shows, read anew at every build of the page.
struct AppBarModel {
    bool boxGreeted = false;  // boClientConnected
    bool modelLoaded = false; // a bus model is loaded
    bool relaySubscriber = false;
    bool darkTheme = false;       // therme is not "light"
    bool wifiConnection = false;  // connectionTypeIndex is not 0
    bool notificationsOn = false; // NOTIFICATION_PREF_TAG
    qint64 notificationId = -1;
    qint64 frameCounter = 0;
    double busLoadPercent = 0;
    bool linVariant = false; // "CAN/LIN" is "LIN Variant"
    QString channel;         // CAN_CHANNEL, "channel0" when unset

    // The settings part of the model; the page fills in its own fields.
    static AppBarModel fromSettings();

    bool operator==(const AppBarModel&) const = default;

    bool menuEntryEnabled(const AppBarMenuEntry& entry) const {
        return !entry.needsGreetedBox || boxGreeted;
    }
    // The connection icon is hidden without a model and for a relay subscriber.
    bool connectionIconShown() const { return modelLoaded && !relaySubscriber; }
    // "Message ID 0X" and the low 32 bits of the watched id as eight upper-case hex digits.
    QString notificationTooltip() const;
    // "busload " with two decimals and " %".
    QString busLoadTooltip() const;
    QString connectionTooltip() const;
};

// "SET_VARIANT" followed by "C" for "CAN Variant" and "L" for any other choice.
QString setVariantCommand(const QString& chosenVariant);

} // namespace velmar
