#pragma once

namespace velmar {

// The running version: compared by the update check and part of the settings file's name.
inline constexpr auto APPLICATION_VERSION = "1.4.23";

} // namespace velmar
