// The one way background jobs run: one result each, a failure worded once,
// and the owner's stop reaching every job it started.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>

#include "app/service/job_runner.h"
#include "online/service/notice_poller.h"

namespace {

using namespace std::chrono_literals;
using orvane::app::JobCancels;
using orvane::app::start_job;

struct Answer {
    std::string text;
};

// Runs a job whose work is `work`; the one result it hands on.
Answer run(std::function<Answer()> work) {
    std::promise<Answer> done;
    auto result = done.get_future();
    start_job<Answer>(
        std::move(work), [](std::string failure) { return Answer{"falló: " + failure}; },
        [&done](Answer answer) { done.set_value(std::move(answer)); });
    EXPECT_EQ(result.wait_for(10s), std::future_status::ready);
    return result.get();
}

TEST(JobRunner, HandsOnOneResultOrTheFailureWorded) {
    EXPECT_EQ(run([] { return Answer{"listo"}; }).text, "listo");
    EXPECT_EQ(run([]() -> Answer { throw std::runtime_error("sin red"); }).text, "falló: sin red");
    EXPECT_EQ(run([]() -> Answer { throw 7; }).text, "falló: error desconocido");
}

TEST(JobRunner, OwnersStopReachesTheSharedTokenAndEveryOwnSource) {
    std::stop_token shared;
    std::stop_source own;
    std::stop_source own_cancelled_alone;
    {
        JobCancels jobs;
        shared = jobs.token();
        own = jobs.own_source();
        own_cancelled_alone = jobs.own_source();
        own_cancelled_alone.request_stop();
        EXPECT_FALSE(shared.stop_requested());
        EXPECT_FALSE(own.stop_requested());
    }
    // The owner has gone.
    EXPECT_TRUE(shared.stop_requested());
    EXPECT_TRUE(own.stop_requested());
    // A source made after the owner stopped starts stopped.
    JobCancels stopped;
    stopped.cancel_all();
    EXPECT_TRUE(stopped.own_source().stop_requested());
}

TEST(JobRunner, StoppedNoticePollerEndsWithinItsPause) {
    JobCancels jobs;
    std::promise<void> ended;
    auto finished = ended.get_future();
    orvane::online::NoticePoller poller;
    poller.url = "https://127.0.0.1:9/software/nota.txt";
    poller.pause = std::chrono::hours(1);
    // Each attempt fails at once; the task ends when its fetch is gone.
    auto alive = std::make_shared<std::promise<void>>();
    poller.fetch = [alive, n = std::make_shared<int>(0)](
                       const std::string&, const orvane::online::FetchLimits&) -> std::string {
        if ((*n)++ == 0) alive->set_value();
        throw std::runtime_error("sin red");
    };
    auto started = alive->get_future();
    std::thread([poller, token = jobs.token(), &ended]() mutable {
        orvane::online::notice_thread(poller, token);
        ended.set_value();
    }).detach();
    ASSERT_EQ(started.wait_for(10s), std::future_status::ready);
    jobs.cancel_all();
    EXPECT_EQ(finished.wait_for(10s), std::future_status::ready);
}

}  // namespace
