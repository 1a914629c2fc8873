#pragma once

#include <QString>

// The user's firmware signing tool and signing keys: the firmware signing runs the tool with the
// key of the box's hardware generation, the settings page sets the tool and installs the keys,
// and the first start checks that the tool can be found.
namespace velmar::firmware_signing_tool {

// The tool, started as `<tool> sign_data --version <v> --keyfile <pem> --output <out> <image>`
// without a shell. Espressif's esptool installs it as "espsecure" (Debian 12 does not package it).
inline constexpr auto FIRMWARE_SIGNING_TOOL = "FIRMWARE_SIGNING_TOOL";
inline constexpr auto FIRMWARE_SIGNING_TOOL_DEFAULT = "espsecure";

// The enciphered signing keys in the application-data folder, by hardware generation.
inline constexpr auto SIGNING_KEY_FIRST_GENERATION = "internalFile.json";
inline constexpr auto SIGNING_KEY_LATER_GENERATIONS = "internalFile2.json";

// The tool of the setting, or the default while it is not set.
QString program();

} // namespace velmar::firmware_signing_tool
