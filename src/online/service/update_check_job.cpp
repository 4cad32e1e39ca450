/*
 * Fetches the update descriptor, has judge_descriptor weigh it against the running version and
 * turns the verdict into one result, on the caller's thread or on a detached task. An exception on
 * the way becomes a failed result.
 */
#include "online/service/update_check_job.h"

#include <exception>
#include <utility>

#include "app/service/job_runner.h"
#include "online/update_rules.h"

namespace orvane::online {

UpdateCheckResult check_for_update(const UpdateCheckJob& job) {
    UpdateCheckResult result;
    try {
        const UpdateCheck check = judge_descriptor(job.fetch(job.url, job.limits), job.current_version);
        result.version = check.version;
        switch (check.verdict) {
            case UpdateVerdict::nothing:
                result.outcome = UpdateOutcome::nothing;
                break;
            case UpdateVerdict::up_to_date:
                result.outcome = UpdateOutcome::up_to_date;
                break;
            case UpdateVerdict::newer:
                // The verdict says nothing of signatures, so the job's flag splits a newer version
                // into two outcomes here.
                result.outcome = job.installers_verifiable ? UpdateOutcome::newer
                                                           : UpdateOutcome::newer_unverifiable;
                result.address = check.address;
                break;
        }
    } catch (...) {
        // Assigning a whole new result drops whatever was filled in before the throw.
        result = {UpdateOutcome::failed, {}, {}, app::failure_text()};
    }
    return result;
}

void start_update_check(UpdateCheckJob job, std::function<void(UpdateCheckResult)> done) {
    app::run_detached([job = std::move(job), done = std::move(done)] { done(check_for_update(job)); });
}

}  // namespace orvane::online
