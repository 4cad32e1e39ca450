// The publisher identity that installers must carry, fixed when the program
// is built (the CMake settings ORVANE_UPDATE_PUBKEY and
// ORVANE_UPDATE_PUBLISHER). Nothing at run time can change it.
#pragma once

#include <string_view>

namespace orvane::online {

// The minisign public key (its base64 line) that signs installers, on every
// system; empty when the build has none.
std::string_view trusted_update_key();

// The signer's certificate subject (Windows) or team identifier (macOS);
// empty when the build has none.
std::string_view trusted_update_publisher();

}  // namespace orvane::online
