// The one way a background job runs: on a detached task of its own, never
// joined, with a cancel token that its owner (a window) stops when it goes.
// A job ends in one result that it hands on with its data; any failure it
// does not word itself becomes that result through failure_text(), so a
// task never ends the process.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "app/failure_text.h"

namespace orvane::app {

// Runs `job` on a detached task of its own and returns at once.
void run_detached(std::function<void()> job);

// Runs `work` on a detached task and hands its result, or `failed` made
// from failure_text() when it throws, to `done`, once, on that task.
template <class Result>
void start_job(std::function<Result()> work, std::function<Result(std::string)> failed,
               std::function<void(Result)> done) {
    run_detached([work = std::move(work), failed = std::move(failed), done = std::move(done)] {
        std::optional<Result> result;
        try {
            result.emplace(work());
        } catch (...) {
            result.emplace(failed(failure_text()));
        }
        done(std::move(*result));
    });
}

// The jobs an owner started. Each job's cancel token comes from here, and
// every one is asked to stop when the owner calls cancel_all or goes. A job
// may also have a stop of its own (a dialog's "Cancelar"): it asks for a
// source of its own, which the owner's stop reaches as well.
class JobCancels {
public:
    JobCancels() = default;
    JobCancels(const JobCancels&) = delete;
    JobCancels& operator=(const JobCancels&) = delete;
    ~JobCancels() { cancel_all(); }

    std::stop_token token() const { return owner_.get_token(); }
    std::stop_source own_source();
    void cancel_all() { owner_.request_stop(); }

private:
    using Link = std::stop_callback<std::function<void()>>;
    std::stop_source owner_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Link>> links_;
};

}  // namespace orvane::app
