/*
 * Puts jobs on threads of their own and gives a job a stop source that the owner's stop reaches
 * too.
 */
#include "app/service/job_runner.h"

#include <thread>
#include <utility>

namespace orvane::app {

// An exception that escapes `job` ends the process through std::terminate, so a job must catch its
// own, as start_job does around its work.
void run_detached(std::function<void()> job) { std::thread(std::move(job)).detach(); }

std::stop_source JobCancels::own_source() {
    std::stop_source own;
    std::lock_guard lock(mutex_);
    // Runs at once when the owner has already stopped.
    links_.push_back(std::make_unique<Link>(owner_.get_token(),
                                            std::function<void()>([own]() mutable {
                                                // The lambda's copy shares its stop state with the
                                                // returned source. The link runs one way: stopping
                                                // `own` leaves the owner's other jobs running.
                                                own.request_stop();
                                            })));
    return own;
}

}  // namespace orvane::app
