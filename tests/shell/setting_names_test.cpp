// The names of the settings as the user knows them from the application's pages.
#include "shell/setting_names.h"
#include "shell/setting_types.h"
#include "support/qt_print.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

namespace velmar {
namespace {

TEST(SettingNames, ASettingGoesByTheTextThatShowsItOnItsPage) {
    struct Case {
        const char* key;
        const char* name;
    };
    const Case cases[] = {
        // Rows of the settings page, by their titles.
        {"CAN_BAUDRATE", "CAN0 baudrate"},
        {"isoTp_payload", "Iso Tp payload"},
        {"MEMORY_PREF_TAG", "Trace Memory Buffer Size"},
        {"APPL_THEME", "Dark Theme / Light Theme"},
        {"Trace on/off", "Save Messages in WorkPath"},
        // A field of a row's dialog, with the row.
        {"_controllerLocalServerPort", "Add Port (Local Server Data)"},
        // Controls elsewhere, by tooltip or dialog title, with their place.
        {"toogleScrollMode", "toogle Scroll Mode (Data Trace)"},
        {"toogleTimeMode", "toogle timeStamp Mode (Data Trace)"},
        {"messageIdData", "D0-D1-D2-D3... column width (Data Trace)"},
        {"CONNECTION_TYPE", "Select connection mode"},
        {"CAN_CHANNEL", "Select CAN Channel"},
        // One tooltip on two switches of two settings: the place tells them apart.
        {"integer/HEX", "integer/HEX (message card)"},
        {"HEX/integer", "integer/HEX (Diagnose Window)"},
        // The key ends with a blank; without it, it is no setting.
        {"CAN_DATABASES_SELECTED ", "DataBase of CAN Variant (Select Database)"},
        {"CAN_DATABASES_SELECTED", "CAN_DATABASES_SELECTED"},
        // One the import refuses.
        {"SEED_KEY_PROGRAM", "Seed/Key program"},
        // Nothing on screen names these.
        {"autoconnectBo", "autoconnectBo"},
        {"contextwidth", "contextwidth"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(setting_names::of(QString::fromLatin1(c.key)), QLatin1String(c.name)) << c.key;
}

TEST(SettingNames, ALayoutSlotGoesByItsElementCountedFromOneAndItsVariantAndChannel) {
    struct Case {
        const char* key;
        const char* name;
    };
    const Case cases[] = {
        {"CAN Variantchannel0ICON_ELEMENTS0", "Icons Element 1 (CAN Variant channel0)"},
        {"CAN Variantchannel1SET_PLOT_ELEMENTS99", "Plot Element 100 (CAN Variant channel1)"},
        {"CAN Variantchannel0SET_GRID_STAT_ELEMENTS5", "Grid Element 6 (CAN Variant channel0)"},
        {"LIN Variantchannel0GAUGE_ELEMENTS5", "Gauge Element 6 (LIN Variant channel0)"},
        // Plot slots count up to the messages of the database.
        {"CAN Variantchannel0SET_PLOT_ELEMENTS100", "Plot Element 101 (CAN Variant channel0)"},
        {"CAN Variantchannel1SET_PLOT_ELEMENTS8191", "Plot Element 8192 (CAN Variant channel1)"},
        // The bottom bar's first tab that takes a signal is its slot 1.
        {"LIN Variantchannel0BottomNavigationBar1", "Bottom BAR Element 1 (LIN Variant channel0)"},
        {"CAN Variantchannel1BottomNavigationBar4", "Bottom BAR Element 4 (CAN Variant channel1)"},
        // Not layout slots.
        {"CAN Variantchannel2ICON_ELEMENTS0", "CAN Variantchannel2ICON_ELEMENTS0"},
        {"CAN Variantchannel0ICON_ELEMENTS100", "CAN Variantchannel0ICON_ELEMENTS100"},
        {"channel0ICON_ELEMENTS3", "channel0ICON_ELEMENTS3"},
        {"LIN VariantGAUGE_ELEMENTS5", "LIN VariantGAUGE_ELEMENTS5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(setting_names::of(QString::fromLatin1(c.key)), QLatin1String(c.name)) << c.key;
}

TEST(SettingNames, AServiceGroupGoesByItsNameInTheServicesTree) {
    struct Case {
        const char* key;
        const char* name;
    };
    const Case cases[] = {
        {"DIAG_LIST0", "DiagnosticSessionControl (Diagnose Services)"},
        {"DIAG_LIST1", "ReadDataByIdentifier (Diagnose Services)"},
        {"DIAG_LIST2", "WriteDataByIdentifier (Diagnose Services)"},
        {"DIAG_LIST3", "WriteDataByIdentifier_switch (Diagnose Services)"},
        // A tree from the work folder's services file may have more groups.
        {"DIAG_LIST4", "service group 5 (Diagnose Services)"},
        {"DIAG_LIST", "DIAG_LIST"},
        {"DIAG_LIST04", "DIAG_LIST04"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(setting_names::of(QString::fromLatin1(c.key)), QLatin1String(c.name)) << c.key;
}

// Every setting of the table is named, but those no page shows; and no two settings share a name,
// so that a list of names tells them apart.
TEST(SettingNames, EverySettingShownOnAPageHasANameOfItsOwn) {
    const char* const shownNowhere[] = {
        // Kept by the application for itself.
        "APPL_LOCALPATH", "swVersionStr", "CONFIG_CHANGER", "PREF_CAN_NUMBER", "LIN_LIST_COUNT",
        "CAN_LIN_SW", "LIN_NAD", "CONFIGURE_UART_TAG", "LAYOUT_NOT_SAVED", "DBC_REFUSED_FILE",
        "LDF_REFUSED_FILE", "UDS_SERVICES", "autoconnectBo", "SETTINGS_IMPORTS_UNTOLD",
        // The window's size and the main page's split, set by dragging.
        "contextwidth", "contextHeigth", "WINDOW_OPENING_WIDTH", "WINDOW_OPENING_HEIGHT",
        "onWeightChanged",
        // Addresses, keys and passwords no page shows.
        "BOX_DEFAULT_ADDRESS", "BOX_AP_DEFAULT_PASSWORD", "BOX_LINK_KEY", "BOX_LINK_IV",
        "MQTT_DEFAULT_BROKER", "APPL_FILE_PASSWORD", "HELP_ADDRESS", "UPDATE_PUBLIC_KEY"};
    QSet<QString> unnamed;
    for (const char* key : shownNowhere)
        unnamed.insert(QString::fromLatin1(key));
    QHash<QString, QString> keyOfName;
    for (const QString& key : setting_types::fixedKeys()) {
        const QString name = setting_names::of(key);
        if (unnamed.contains(key)) {
            EXPECT_EQ(name, key);
            continue;
        }
        EXPECT_NE(name, key) << key.toStdString() << " has no name";
        EXPECT_FALSE(keyOfName.contains(name))
            << key.toStdString() << " and " << keyOfName.value(name).toStdString()
            << " share their name";
        keyOfName.insert(name, key);
    }
}

} // namespace
} // namespace velmar
