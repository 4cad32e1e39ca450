#include "app/launch_gathering.h"

#include <algorithm>

namespace orvane::app {

namespace {

template <typename Duration>
Duration distance(Duration d) {
    return d < Duration::zero() ? -d : d;
}

}  // namespace

bool LaunchGathering::together(const LaunchStamp& a, const LaunchStamp& b) const {
    // Start times do not depend on how long the instance took to read each
    // launch (a window still opening, a queue, a loaded machine).
    return a.started && b.started && distance(*a.started - *b.started) <= window_;
}

bool LaunchGathering::before(const LaunchStamp& a, const LaunchStamp& b) {
    if (a.started && b.started && *a.started != *b.started) return *a.started < *b.started;
    // The same process (the messages of one launch), or no start times
    // (a continued launch): the order they arrived in.
    return a.arrived < b.arrived;
}

LaunchPlacement LaunchGathering::place(const LaunchStamp& stamp,
                                       std::chrono::system_clock::time_point now) {
    // Together with any member: members are themselves within the window of
    // one another in a chain, so the one that came last decides as a rule,
    // but an early starter that reached us late still finds its opening.
    const bool started_in_time = stamp.started && *stamp.started <= opened_;
    const bool joins = (stamp.continues && !members_.empty()) ||
                       (started_in_time &&
                        std::any_of(members_.begin(), members_.end(),
                                    [&](const LaunchStamp& m) { return together(m, stamp); }));
    if (!joins) {
        members_.assign(1, stamp);
        opened_ = now;
        return {false, 0};
    }
    const auto at = std::upper_bound(members_.begin(), members_.end(), stamp,
                                     [](const LaunchStamp& s, const LaunchStamp& m) { return before(s, m); });
    const auto position = static_cast<std::size_t>(at - members_.begin());
    members_.insert(at, stamp);
    return {true, position};
}

}  // namespace orvane::app
