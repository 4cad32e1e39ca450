// The update check's job: what a descriptor means for this build, the
// failures it turns into a result, and its own task.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "online/service/http_client.h"
#include "online/service/update_check_job.h"
#include "support/test_files.h"
#include "support/test_server.h"

namespace {

using namespace std::chrono_literals;
using orvane::online::check_for_update;
using orvane::online::FetchError;
using orvane::online::FetchFailure;
using orvane::online::FetchLimits;
using orvane::online::UpdateCheckJob;
using orvane::online::UpdateCheckResult;
using orvane::online::UpdateOutcome;

// Makes a job whose fetch is replaced by `reply`, so no network is used and the address is never
// contacted. An exception thrown by `reply` leaves through fetch, just as a failed download would.
UpdateCheckJob job_replying(std::function<std::string()> reply, bool verifiable = true) {
    UpdateCheckJob job;
    job.url = "https://servidor/software/talvik-updater.txt";
    job.current_version = "2.2";
    job.installers_verifiable = verifiable;
    job.fetch = [reply = std::move(reply)](const std::string&, const FetchLimits&) { return reply(); };
    return job;
}

TEST(UpdateCheckJob, JudgesTheDescriptorForThisBuild) {
    struct Case {
        const char* name;
        std::string body;
        bool verifiable;
        UpdateOutcome outcome;
        std::string version;
        std::string address;
    };
    const std::string offer = "https://h/sw/setup_2.3.exe";
    // The version is taken from the file name, setup_2.3.exe giving 2.3, and compared with 2.2.
    // Versions compare as text: in "2.10" the third character, 1, sorts before the 2 of "2.2", so
    // it counts as older. An address is returned only with the two outcomes that offer something.
    const std::vector<Case> cases{
        {"newer", " \t" + offer + "\r\n", true, UpdateOutcome::newer, "2.3", offer},
        {"newer, no key to check it", offer, false, UpdateOutcome::newer_unverifiable, "2.3", offer},
        {"same", "https://h/sw/setup_2.2.exe", true, UpdateOutcome::up_to_date, "2.2", ""},
        {"older by text order", "https://h/setup_2.10.exe", true, UpdateOutcome::up_to_date, "2.10", ""},
        {"no version", "https://h/setup.exe", true, UpdateOutcome::nothing, "", ""},
        {"white space only", " \r\n", true, UpdateOutcome::nothing, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UpdateCheckResult r = check_for_update(job_replying([&] { return c.body; }, c.verifiable));
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.version, c.version);
        EXPECT_EQ(r.address, c.address);
        EXPECT_EQ(r.error, "");
    }
}

TEST(UpdateCheckJob, AFailureBecomesTheResultWithItsText) {
    const UpdateCheckResult fetch = check_for_update(job_replying(
        []() -> std::string { throw FetchError(FetchFailure::not_utf8, "no es UTF-8"); }));
    EXPECT_EQ(fetch.outcome, UpdateOutcome::failed);
    EXPECT_EQ(fetch.error, "no es UTF-8");
    // An int does not derive from std::exception, so it carries no text; the job must still catch
    // it and put a fixed one in its place.
    const UpdateCheckResult odd = check_for_update(job_replying([]() -> std::string { throw 1; }));
    EXPECT_EQ(odd.outcome, UpdateOutcome::failed);
    EXPECT_EQ(odd.error, "error desconocido");
}

// Over real HTTPS with the job's own deadline (not the program's 15 s).
TEST(UpdateCheckJob, FetchesOverHttpsWithinTheLimitsItIsGiven) {
    // Makes the test server's certificate acceptable for as long as the variable is set, so the
    // requests below go through real certificate checks.
    orvane::test::ScopedEnv env("ORVANE_CA_FILE", orvane::test::test_ca_file());
    orvane::test::TestServer server;
    orvane::test::Route offer;
    offer.body = "https://localhost/sw/setup_2.3.exe\n";
    server.set_route("/d.txt", offer);
    orvane::test::Route slow = offer;
    slow.trickle_seconds = 0.3;
    server.set_route("/lento.txt", slow);

    // fetch is left as the job has it by default, so this test, unlike those above, goes over the
    // network code.
    UpdateCheckJob job;
    job.url = server.url("/d.txt");
    job.installers_verifiable = true;
    const UpdateCheckResult newer = check_for_update(job);
    EXPECT_EQ(newer.outcome, UpdateOutcome::newer);
    EXPECT_EQ(newer.address, "https://localhost/sw/setup_2.3.exe");

    job.url = server.url("/lento.txt");
    // The deadline covers the whole reply, so a server that keeps sending a little at a time must
    // not be able to extend it.
    job.limits.deadline = 1s;
    const UpdateCheckResult late = check_for_update(job);
    EXPECT_EQ(late.outcome, UpdateOutcome::failed);
    // Only the start of the text is compared, so it may go on with further details.
    EXPECT_EQ(late.error.rfind("el servidor no completó la respuesta en 1 s", 0), 0u) << late.error;
}

TEST(UpdateCheckJob, StartAnswersFromATaskOfItsOwn) {
    // Shared with the task, which may still be returning from set_value
    // when the test ends.
    auto answer = std::make_shared<std::promise<std::pair<UpdateOutcome, std::thread::id>>>();
    auto got = answer->get_future();
    orvane::online::start_update_check(
        job_replying([] { return std::string("https://h/setup_2.3.exe"); }),
        [answer](UpdateCheckResult r) { answer->set_value({r.outcome, std::this_thread::get_id()}); });
    // A bounded wait turns an answer that never comes into a failure instead of a hang, and ASSERT
    // keeps get from blocking after it.
    ASSERT_EQ(got.wait_for(10s), std::future_status::ready);
    const auto [outcome, thread] = got.get();
    EXPECT_EQ(outcome, UpdateOutcome::newer);
    // The callback ran on another thread than the caller's, so whoever uses it must pass the
    // result on to its own thread if it needs it there.
    EXPECT_NE(thread, std::this_thread::get_id());
}

}  // namespace
