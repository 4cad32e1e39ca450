// Program-wide constants: the version of this build and the addresses of
// the server's three resources.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

inline constexpr std::string_view CURRENT_VERSION = "2.2";
inline constexpr unsigned short INSTANCE_PORT = 50007;

// The server base address in force: ORVANE_SERVER_BASE from the environment
// when set and not empty, else the one the program was built with.
std::string server_base();

std::string UPDATER_URL();
std::string PUBLIC_RADIOS_URL();
std::string NOTIFIER_URL();

}  // namespace orvane
