#pragma once

// Settings of the firmware transfer and its signing step. The bus variant and the channel are the
// bus databases' (busdb/busdb_keys.h).
namespace velmar::firmware_keys {

// The last ".bin" image chosen or dropped: the file that is watched.
inline constexpr auto BIN_WATCHFILE = "BIN_WATCHFILE";
// True: a change of the watched image is signed and sent without asking.
inline constexpr auto FIRMWARE_PREF_TAG = "FIRMWARE_PREF_TAG";
// The signing tool and the key files are the shell's (shell/firmware_signing_tool.h).
// Hardware versions that sort before this text (plain character order) are the first generation.
inline constexpr auto SECOND_GENERATION_HW_VERSION = "03.00";
// The box's hardware version, written when the box reports its information.
inline constexpr auto HW_VERSION = "HW_VERSION";
inline constexpr auto HW_VERSION_DEFAULT = "01.15";

// The ISO-TP payload size on the second channel ("CAN_PLSIZE_8" .. "CAN_PLSIZE_64"), which sets
// the pace of the transfer's remaining-time estimate.
inline constexpr auto ISOTP_PAYLOAD = "isoTp_payload";

// Answers of the signing job.
inline constexpr auto WAS_OK = "wasOk";
inline constexpr auto WAS_NOT_OK = "wasNotOk";

} // namespace velmar::firmware_keys
