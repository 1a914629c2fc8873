#pragma once

// The bus variant, the channel and the "DIAG_LIST" keys are the bus databases' (busdb_keys.h),
// the work folder and the theme the shell's.
#include "busdb/busdb_keys.h"

namespace velmar::diagnostics_keys {

// Settings the diagnostics read and write.
inline constexpr auto ISOTP_TAG = "ISOTP_TAG"; // "tx0/rx0/tx1/rx1" identifiers of both channels
inline constexpr auto HEX_INTEGER = "HEX/integer";
inline constexpr auto drawerName = "drawerName";
inline constexpr auto drawerType = "drawerType";
inline constexpr auto UDS_APPL_DLL_LOCAL_PATH = "UDS_APPL_DLL_LOCAL_PATH";

// Box commands built here.
inline constexpr auto KEY_SEED_COMMAND = "KEY_SEED_COMMAND";
inline constexpr auto SEND_MESSAGE = "SEND_MESSAGE";
inline constexpr auto BIG_SEND_MESSAGE = "BIG_SEND_MESSAGE";
inline constexpr auto SEND_LIN_MESSAGE = "SEND_LIN_MESSAGE";
inline constexpr auto SOCKET_SEND_BIG_LIN_MESSAGE = "SOCKET_SEND_BIG_LIN_MESSAGE";

// Service files and their protocols.
inline constexpr auto UDS_PROTOCOL = "UDS";
inline constexpr auto RAW_BYTES_PROTOCOL = "RAW_BYTES";
inline constexpr auto UDS_SERVICES_FILE = "UDS_services.json";

} // namespace velmar::diagnostics_keys
