#include "radio/service/public_directory_job.h"

#include <exception>
#include <utility>

#include "app/service/job_runner.h"
#include "radio/public_list.h"

namespace orvane::radio {

PublicDirectoryResult fetch_public_directory(const PublicDirectoryJob& job) {
    PublicDirectoryResult result;
    try {
        result.stations = parse_public_list(job.fetch(job.url, job.limits));
    } catch (const online::FetchError& e) {
        if (e.kind == online::FetchFailure::cancelled) {
            result.cancelled = true;
        } else {
            result.error = e.what();
        }
    } catch (...) {
        // A stand-in fetch may throw anything; the task must still answer.
        result.error = app::failure_text();
    }
    // A stand-in fetch may end without noticing the stop; the user asked
    // for nothing more to be shown all the same.
    if (job.limits.cancel.stop_requested()) {
        result = {};
        result.cancelled = true;
    }
    return result;
}

void start_public_directory_fetch(PublicDirectoryJob job,
                                  std::function<void(PublicDirectoryResult)> done) {
    app::run_detached([job = std::move(job), done = std::move(done)] {
        done(fetch_public_directory(job));
    });
}

}  // namespace orvane::radio
