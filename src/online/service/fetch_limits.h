// How long and how much each of the server's resources may take.
#pragma once

#include <functional>

#include "online/service/http_client.h"

namespace orvane::online {

enum class Resource {
    update_descriptor,    // the update check's text
    installer_signature,  // the detached signature beside an installer
    installer,            // the installer itself
    public_list,          // the public station list
    notice,               // the notice text
};

// The limits a fetch of `resource` runs under in the program.
FetchLimits fetch_limits(Resource resource);

// Where a window takes the limits of its fetches from: the program's
// (fetch_limits) unless a test hands it limits it can reach in its time.
using FetchLimitsFor = std::function<FetchLimits(Resource)>;

}  // namespace orvane::online
