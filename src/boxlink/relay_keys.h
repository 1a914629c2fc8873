#pragma once

namespace velmar {

// Settings of the local relay server.
inline constexpr auto LOCAL_SERVER_IP = "_controllerLocalServerIp";
inline constexpr auto LOCAL_SERVER_PORT = "_controllerLocalServerPort";

inline constexpr auto LOCAL_SERVER_DEFAULT_IP = "127.0.0.1";
inline constexpr auto LOCAL_SERVER_DEFAULT_PORT = "4040";

} // namespace velmar
