#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "player/stream_retry.h"

namespace {

using namespace orvane::player;
using namespace std::chrono_literals;
using Step = StreamRetry::Step;
using Kind = Step::Kind;

const char* const RADIO = "http://127.0.0.1:8000/radio";

// A station that played drops for good: five tries, each wait twice the
// one before, then the end rule; a second word about an end while a try
// waits changes nothing.
TEST(StreamRetry, DroppedStationIsTriedAfterDoublingWaitsThenEnds) {
    StreamRetry retry;
    retry.start(RADIO);
    retry.playing(0ms);
    std::vector<Step> steps;
    for (;;) {
        const Step step = retry.ended();
        steps.push_back(step);
        if (step.kind == Kind::end) break;
        ASSERT_TRUE(retry.waiting());
        EXPECT_EQ(retry.ended().kind, Kind::wait);
        retry.trying();
        EXPECT_EQ(retry.location(), RADIO);
        // each try fails without playing
    }
    EXPECT_EQ(steps, (std::vector<Step>{{Kind::retry, 1s, 1},
                                        {Kind::retry, 2s, 2},
                                        {Kind::retry, 4s, 3},
                                        {Kind::retry, 8s, 4},
                                        {Kind::retry, 16s, 5},
                                        {Kind::end}}));
    // Once the rule has applied, a later end of the same entry ends too.
    EXPECT_EQ(retry.ended().kind, Kind::end);
}

// A try that plays has reconnected: the next drop starts from 1 s again.
TEST(StreamRetry, TryThatPlaysStartsTheWaitsAnew) {
    StreamRetry retry;
    retry.start(RADIO);
    retry.playing(0ms);
    ASSERT_EQ(retry.ended(), (Step{Kind::retry, 1s, 1}));
    retry.trying();
    ASSERT_EQ(retry.ended(), (Step{Kind::retry, 2s, 2}));
    retry.trying();
    retry.playing(0ms);
    EXPECT_EQ(retry.ended(), (Step{Kind::retry, 1s, 1}));
}

struct NoRetryCase {
    const char* name;
    const char* location;
    bool played;
    std::chrono::milliseconds length;
};

void PrintTo(const NoRetryCase& c, std::ostream* os) { *os << c.name; }

class NotRetried : public ::testing::TestWithParam<NoRetryCase> {};

// Only a network stream of no known length that has played is tried again.
TEST_P(NotRetried, EndAppliesAtOnce) {
    const auto& c = GetParam();
    StreamRetry retry;
    retry.start(c.location);
    if (c.played) retry.playing(c.length);
    EXPECT_FALSE(retry.would_retry());
    EXPECT_EQ(retry.ended().kind, Kind::end);
    EXPECT_FALSE(retry.waiting());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotRetried,
    ::testing::Values(NoRetryCase{"never played", RADIO, false, 0ms},
                      NoRetryCase{"a file served over the network", "https://x/a.mp3", true, 180000ms},
                      NoRetryCase{"a local file", "/m/a.mp3", true, 0ms},
                      NoRetryCase{"a file address", "FILE:///m/a.mp3", true, 0ms},
                      NoRetryCase{"a Windows path", "C://Music/a.mp3", true, 0ms}));

// A length learnt while it played counts, though the first word had none.
TEST(StreamRetry, LengthLearntLaterStillCounts) {
    StreamRetry retry;
    retry.start(RADIO);
    retry.playing(0ms);
    retry.playing(240000ms);
    EXPECT_EQ(retry.ended().kind, Kind::end);
}

// A stop or a pause cancels the waiting try; another entry forgets them
// all; playing again after a pause makes the station retried again.
TEST(StreamRetry, CancelAndAnotherEntryEndTheTries) {
    StreamRetry retry;
    retry.start(RADIO);
    retry.playing(0ms);
    ASSERT_EQ(retry.ended().kind, Kind::retry);
    retry.cancel();
    EXPECT_FALSE(retry.waiting());
    EXPECT_EQ(retry.ended().kind, Kind::end);

    retry.playing(0ms);
    ASSERT_EQ(retry.ended(), (Step{Kind::retry, 1s, 1}));
    retry.start("http://127.0.0.1:8000/otra");
    EXPECT_FALSE(retry.waiting());
    EXPECT_EQ(retry.ended().kind, Kind::end);
}

TEST(StreamRetry, EachTrySaysWhichWhenAndWhy) {
    EXPECT_EQ(retry_line("radio", {Kind::retry, 1s, 1}, ""),
              "Nuevo intento 1 de 5 de abrir radio dentro de 1 s: se cortó la emisión");
    EXPECT_EQ(retry_line("radio", {Kind::retry, 16s, 5}, "cannot connect to 127.0.0.1:9"),
              "Nuevo intento 5 de 5 de abrir radio dentro de 16 s: cannot connect to 127.0.0.1:9");
}

}  // namespace
