/*
 * Builds each address afresh on every call, so it follows the environment as it stands then.
 */
#include "app/constants.h"

#include <cstdlib>

#ifndef ORVANE_SERVER_BASE_DEFAULT
#define ORVANE_SERVER_BASE_DEFAULT "https://updates.orvane.invalid"
#endif

namespace orvane {

std::string server_base() {
    const char* env = std::getenv("ORVANE_SERVER_BASE");
    std::string base = (env && *env) ? env : ORVANE_SERVER_BASE_DEFAULT;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

// server_base() never ends in a slash, so the one that opens each path here is the only separator.
std::string UPDATER_URL() { return server_base() + "/software/talvik-updater.txt"; }
std::string PUBLIC_RADIOS_URL() { return server_base() + "/radios.txt"; }
std::string NOTIFIER_URL() { return server_base() + "/software/nota.txt"; }

}  // namespace orvane
