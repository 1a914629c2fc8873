#pragma once

#include <QString>

// The user's seed/key program: the diagnostics run it for security access, the settings page
// sets it and the first start checks that it can be found.
namespace velmar::seed_key_program {

// The setting, and the title under which the settings page sets it.
inline constexpr auto SEED_KEY_PROGRAM = "SEED_KEY_PROGRAM";
inline constexpr auto SEED_KEY_PROGRAM_TITLE = "Seed/Key program";
// The program looked for next to the application's executable while the setting is empty.
inline constexpr auto INSTALLED_PROGRAM_NAME = "testSeedKey.exe";

// The program next to the application's executable.
QString installedPath();
// The program of the setting, or the installed one when it is not set.
QString program();

} // namespace velmar::seed_key_program
