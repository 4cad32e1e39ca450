#include "radio/service/public_directory_job.h"

#include <exception>
#include <thread>
#include <utility>

#include "radio/public_list.h"

namespace orvane::radio {

PublicDirectoryResult fetch_public_directory(const PublicDirectoryJob& job) {
    PublicDirectoryResult result;
    try {
        result.stations = parse_public_list(job.fetch(job.url, job.limits));
    } catch (const std::exception& e) {
        result.error = e.what();
    } catch (...) {
        // A stand-in fetch may throw anything; the task must still answer.
        result.error = "error desconocido";
    }
    return result;
}

void start_public_directory_fetch(PublicDirectoryJob job,
                                  std::function<void(PublicDirectoryResult)> done) {
    std::thread([job = std::move(job), done = std::move(done)] {
        done(fetch_public_directory(job));
    }).detach();
}

}  // namespace orvane::radio
