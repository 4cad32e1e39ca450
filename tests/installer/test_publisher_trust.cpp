// Linked into a test build of the Windows program in place of the shipped
// trust settings: it trusts installers signed by the installer tests'
// throwaway certificate (make_signing_cert.sh), whose subject this is.
#include "online/service/installer_trust.h"

namespace orvane::online {

std::string_view trusted_update_key() { return ""; }

std::string_view trusted_update_publisher() {
    return "CN=Orvane Media, O=Orvane Media, L=Madrid, C=ES";
}

}  // namespace orvane::online
