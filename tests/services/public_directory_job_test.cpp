// The public directory's job: what it asks for, what it hands back, and
// that it answers once from a task of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "online/service/http_client.h"
#include "radio/service/public_directory_job.h"
#include "support/test_files.h"
#include "support/test_server.h"

namespace {

using namespace std::chrono_literals;
using orvane::online::FetchError;
using orvane::online::FetchFailure;
using orvane::online::FetchLimits;
using orvane::radio::fetch_public_directory;
using orvane::radio::PublicDirectoryJob;
using orvane::radio::PublicDirectoryResult;
using orvane::test::Route;
using orvane::test::ScopedEnv;
using orvane::test::TestServer;

// Flattens each station to name=url, so one comparison covers names, addresses, order and count.
// The error is left out and checked on its own.
std::vector<std::string> names(const PublicDirectoryResult& r) {
    std::vector<std::string> out;
    for (const auto& s : r.stations) out.push_back(s.name + "=" + s.url);
    return out;
}

TEST(PublicDirectoryJob, HandsBackTheParsedListOrTheFailureOfAStandInFetch) {
    struct Case {
        const char* name;
        std::function<std::string()> reply;
        std::vector<std::string> stations;
        std::optional<std::string> error;
    };
    // "Uno:" ends with a colon and pairs with the address after it; "Dos" has none, so its pair is
    // dropped without an error. An empty list is likewise a success. The thrown 7 carries no
    // message, so a fixed text stands for it.
    const std::vector<Case> cases{
        {"two stations, one malformed pair", [] { return "Uno:\nhttp://a/1\nDos\nhttp://b/2\n"; },
         {"Uno=http://a/1"}, std::nullopt},
        {"no station", [] { return "\n \n"; }, {}, std::nullopt},
        {"fetch failure",
         []() -> std::string { throw FetchError(FetchFailure::timed_out, "sin respuesta"); }, {},
         "sin respuesta"},
        {"not an exception class", []() -> std::string { throw 7; }, {}, "error desconocido"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> asked;
        PublicDirectoryJob job;
        job.url = "https://servidor/radios.txt";
        job.limits.deadline = 1234ms;
        job.fetch = [&](const std::string& url, const FetchLimits& limits) {
            // Recording each call in a vector shows that the fetch ran exactly once, with the
            // job's own address and deadline; 1234ms must arrive as a count of 1234.
            asked.push_back(url + " " + std::to_string(limits.deadline.count()));
            return c.reply();
        };
        const PublicDirectoryResult result = fetch_public_directory(job);
        EXPECT_EQ(asked, std::vector<std::string>{"https://servidor/radios.txt 1234"});
        EXPECT_EQ(names(result), c.stations);
        EXPECT_EQ(result.error, c.error);
    }
}

// Over real HTTPS: the list, an error status, and a deadline given to the
// job (one second, not the program's thirty).
TEST(PublicDirectoryJob, FetchesOverHttpsWithinTheLimitsItIsGiven) {
    ScopedEnv env("ORVANE_CA_FILE", orvane::test::test_ca_file());
    TestServer server;
    Route list;
    // The second name loses both its colons and the carriage return, giving "Radio Uno", and its
    // address loses the carriage return too.
    list.body = "\xEF\xBB\xBFNo:\nhttp://x/0\nRadio Uno::\r\nhttps://uno.example/stream\r\n";
    server.set_route("/radios.txt", list);
    Route missing;
    missing.status = 404;
    server.set_route("/falta.txt", missing);
    // The same body as the list that parses, so only the slow sending can make this one fail.
    Route slow = list;
    slow.trickle_seconds = 0.3;
    server.set_route("/lenta.txt", slow);

    PublicDirectoryJob job;
    job.url = server.url("/radios.txt");
    // The byte-order mark stays on the first name line, which still ends
    // with a colon.
    EXPECT_EQ(names(fetch_public_directory(job)),
              (std::vector<std::string>{"\xEF\xBB\xBFNo=http://x/0", "Radio Uno=https://uno.example/stream"}));

    // The job is reused with just its address changed; its limits stay at their defaults until the
    // deadline is set for the last fetch.
    job.url = server.url("/falta.txt");
    EXPECT_EQ(fetch_public_directory(job).error,
              "el servidor respondió con el estado HTTP 404");

    job.url = server.url("/lenta.txt");
    job.limits.deadline = 1s;
    const PublicDirectoryResult late = fetch_public_directory(job);
    // Has to stop the test when there is no error, because the next line dereferences it.
    ASSERT_TRUE(late.error);
    EXPECT_EQ(late.error->rfind("el servidor no completó la respuesta en 1 s", 0), 0u) << *late.error;
    // Whatever part of the list came in before the deadline must not be handed back.
    EXPECT_TRUE(late.stations.empty());
}

TEST(PublicDirectoryJob, StartReturnsAtOnceAndAnswersOnceFromItsOwnTask) {
    // Holds the fetch until the test lets go, so the count of 0 below does not depend on timing.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Shared with the task, which may still be returning when the test ends.
    auto answered_on = std::make_shared<std::promise<std::thread::id>>();
    auto answers = std::make_shared<std::atomic<int>>(0);
    PublicDirectoryJob job;
    job.url = "https://servidor/radios.txt";
    job.fetch = [released](const std::string&, const FetchLimits&) {
        // Were the fetch run on the caller's thread, the start call would never return, since the
        // release comes after it.
        released.wait();
        return std::string("Uno:\nhttp://a/1\n");
    };
    auto on = answered_on->get_future();
    orvane::radio::start_public_directory_fetch(
        std::move(job), [answered_on, answers](PublicDirectoryResult r) {
            EXPECT_EQ(r.stations.size(), 1u);
            // A promise takes a value only once and throws on a second, so only the first answer
            // sets it; a further answer would still raise the count.
            if (++*answers == 1) answered_on->set_value(std::this_thread::get_id());
        });
    // Still waiting on the fetch: nothing answered yet.
    EXPECT_EQ(answers->load(), 0);
    release.set_value();
    ASSERT_EQ(on.wait_for(10s), std::future_status::ready);
    EXPECT_NE(on.get(), std::this_thread::get_id());
    // Leaves a wrong second answer time to arrive before the count is read again.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(answers->load(), 1);
}

}  // namespace
