// How long and how much each of the server's resources may take.
#pragma once

#include "online/service/http_client.h"

namespace orvane::online {

enum class Resource {
    update_descriptor,    // the update check's text
    installer_signature,  // the detached signature beside an installer
    installer,            // the installer itself
    public_list,          // the public station list
    notice,               // the notice text
};

// The limits a fetch of `resource` runs under. Kept alone in its own file:
// a test executable links its own definition in place of this one, so its
// windows need not wait out the real deadlines.
FetchLimits fetch_limits(Resource resource);

}  // namespace orvane::online
