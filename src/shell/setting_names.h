#pragma once

#include <QString>

// The names under which the user knows the stored settings, for messages that list settings
// (the settings import's summary). A setting shown on the settings page goes by its row's title
// ("CAN0 baudrate", "Trace Memory Buffer Size"); a field of a row's dialog, or a control elsewhere,
// by its label or tooltip followed by the place it is on in parentheses ("Add Port (Local Server
// Data)", "toogle Scroll Mode (Data Trace)"); a layout slot by the element its signal chooser
// names, counted from 1 as the user counts them, and its bus variant and channel ("Plot Element 3
// (CAN Variant channel1)"). Texts are the application's own, as they stand on screen. Keys are
// written out as the subsystems store them, as in the settings table: the shell stands below the
// subsystems' key headers.
namespace velmar::setting_names {

// The name under which the application's pages show `key` to the user; the key itself for a
// setting no page names.
QString of(const QString& key);

} // namespace velmar::setting_names
