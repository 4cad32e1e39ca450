// The update check's job: one fetch of the update descriptor and what it
// means for this build, handed back as one result with its data.
#pragma once

#include <functional>
#include <string>

#include "app/constants.h"
#include "online/service/fetch_limits.h"
#include "online/service/http_client.h"
#include "online/service/installer_signature.h"

namespace orvane::online {

struct UpdateCheckJob {
    std::string url;  // the update descriptor
    std::string current_version{CURRENT_VERSION};
    FetchLimits limits = fetch_limits(Resource::update_descriptor);
    TextFetch fetch = fetch_text;
    // Whether this build can check an installer; one it cannot check could
    // never be started, so offering its download would only fail late.
    bool installers_verifiable = can_verify_installers();
};

enum class UpdateOutcome {
    nothing,             // empty, or no version in it: no message, even when asked
    up_to_date,          // a version that is not newer
    newer,               // a newer version, offered to the user
    newer_unverifiable,  // a newer version this build could not check
    failed,              // the fetch or the text failed
};

struct UpdateCheckResult {
    UpdateOutcome outcome = UpdateOutcome::nothing;
    std::string version;  // set for up_to_date and both newer outcomes
    std::string address;  // the whole trimmed descriptor, for both newer outcomes
    std::string error;    // the failure's description, for failed
};

// Runs the check on the caller's thread (the manual check runs it on the
// GUI thread). No failure leaves it.
UpdateCheckResult check_for_update(const UpdateCheckJob& job);

// The same on a detached task of its own (the start-up check); `done` is
// called once, on that task.
void start_update_check(UpdateCheckJob job, std::function<void(UpdateCheckResult)> done);

}  // namespace orvane::online
