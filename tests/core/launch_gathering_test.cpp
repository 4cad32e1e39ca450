#include "app/launch_gathering.h"

#include <gtest/gtest.h>

using orvane::app::LaunchGathering;
using orvane::app::LaunchPlacement;
using orvane::app::LaunchStamp;
using namespace std::chrono_literals;

namespace {

const auto T0 = std::chrono::steady_clock::time_point{} + 1h;
const auto S0 = std::chrono::system_clock::time_point{} + 1h;

LaunchStamp arrived(std::chrono::milliseconds at, bool continues = false) {
    return {T0 + at, std::nullopt, continues};
}
LaunchStamp started(std::chrono::milliseconds at, std::chrono::milliseconds arrival) {
    return {T0 + arrival, S0 + at, false};
}

struct Step {
    LaunchStamp stamp;
    bool joins;
    std::size_t position;
    // When the window takes it in; by default a moment after every start
    // below, as when the shell starts all launches before the first window.
    std::chrono::milliseconds taken = 10s;
};

void run(const std::vector<Step>& steps) {
    LaunchGathering gathering;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const LaunchPlacement got = gathering.place(steps[i].stamp, S0 + steps[i].taken);
        EXPECT_EQ(got.joins, steps[i].joins) << "launch " << i;
        if (got.joins) {
            EXPECT_EQ(got.position, steps[i].position) << "launch " << i;
        }
    }
}

}  // namespace

TEST(LaunchGathering, WithoutStartTimesOnlyContinuedMessagesJoin) {
    // Linux: each launch replaces, however close; the later messages of a
    // long one join it, however late.
    run({{arrived(0ms), false, 0}, {arrived(10ms), false, 0}, {arrived(5000ms, true), true, 1},
         {arrived(9000ms, true), true, 2}});
    // A continuation with nothing before it opens anew.
    run({{arrived(0ms, true), false, 0}});
}

TEST(LaunchGathering, StartTimesOrderLaunchesWhateverTheirArrival) {
    // Explorer starts A, B, C in its order; B won the port, C came in
    // before A.
    run({{started(40ms, 0ms), false, 0},     // B: the window's own
         {started(80ms, 1500ms), true, 1},   // C
         {started(0ms, 1600ms), true, 0}});  // A: first of all
    // Read late (a window still opening) but started together: still one.
    run({{started(0ms, 0ms), false, 0}, {started(100ms, 5000ms), true, 1}});
    // Started apart but read together (a queue): two openings.
    run({{started(0ms, 0ms), false, 0}, {started(3000ms, 100ms), false, 0}});
    // Started once the window had taken the first in (its playlist shown):
    // a launch of its own, however soon after.
    run({{started(0ms, 0ms), false, 0, 300ms}, {started(400ms, 400ms), false, 0, 500ms}});
    // The messages of one launch share its start: arrival order.
    run({{started(0ms, 0ms), false, 0}, {started(0ms, 5ms), true, 1}, {started(0ms, 9ms), true, 2}});
}
