// Kept alone in its own file: a test executable links its own definition of
// these two functions in place of this one, so a build for tests trusts a
// test key without the program having any switch for it.
#include "online/service/installer_trust.h"

namespace orvane::online {

std::string_view trusted_update_key() { return ORVANE_UPDATE_PUBKEY; }

std::string_view trusted_update_publisher() { return ORVANE_UPDATE_PUBLISHER; }

}  // namespace orvane::online
