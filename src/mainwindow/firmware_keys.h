#pragma once

// Settings of the firmware transfer and its signing step.
namespace velmar::firmware_keys {

// The last ".bin" image chosen or dropped: the file that is watched.
inline constexpr auto BIN_WATCHFILE = "BIN_WATCHFILE";
// True: a change of the watched image is signed and sent without asking.
inline constexpr auto FIRMWARE_PREF_TAG = "FIRMWARE_PREF_TAG";
// The signing tool, started as `<tool> sign_data --version <v> --keyfile <pem> --output <out>
// <image>` without a shell. Espressif's esptool installs it as "espsecure" (Debian 12 does not
// package esptool).
inline constexpr auto FIRMWARE_SIGNING_TOOL = "FIRMWARE_SIGNING_TOOL";
inline constexpr auto FIRMWARE_SIGNING_TOOL_DEFAULT = "espsecure";

// The enciphered signing keys in the application-data folder, by hardware generation.
inline constexpr auto SIGNING_KEY_FIRST_GENERATION = "internalFile.json";
inline constexpr auto SIGNING_KEY_LATER_GENERATIONS = "internalFile2.json";
// Hardware versions that sort before this text (plain character order) are the first generation.
inline constexpr auto SECOND_GENERATION_HW_VERSION = "03.00";
inline constexpr auto HW_VERSION_DEFAULT = "01.15";

// Answers of the signing job.
inline constexpr auto WAS_OK = "wasOk";
inline constexpr auto WAS_NOT_OK = "wasNotOk";

} // namespace velmar::firmware_keys
