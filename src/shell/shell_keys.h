#pragma once

namespace velmar {

// Settings of the application shell.
inline constexpr auto APPL_WORK_LOCAL_PATH = "APPL_WORK_LOCAL_PATH";
inline constexpr auto APPL_LOCALPATH = "APPL_LOCALPATH";

} // namespace velmar
