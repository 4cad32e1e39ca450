// Launches that arrive together make one playlist. The shell opens a
// multi-selection through a "%1" verb as one process per file, and a long
// selection of one launch comes over in several messages: all of them are
// one opening, in the order the launches were started (the order the shell
// gave). A launch that arrives on its own replaces the playlist.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

namespace orvane::app {

// How far apart two launches may start and still be one opening. The shell
// starts the processes of one selection within a few hundred milliseconds
// even on a loaded machine; a person opening a second file takes longer.
inline constexpr std::chrono::milliseconds LAUNCH_GATHER_WINDOW{1000};


struct LaunchStamp {
    // When its paths reached this instance (for the instance's own launch:
    // when its window was made).
    std::chrono::steady_clock::time_point arrived;
    // When the launch's process started, where the system says so. Where
    // it cannot, launches are told apart by nothing else, and each is an
    // opening of its own.
    std::optional<std::chrono::system_clock::time_point> started;
    // A later message of a launch whose selection did not fit in one: it
    // always joins, after what came before it.
    bool continues = false;
};

// Where a launch's paths go.
struct LaunchPlacement {
    // False: an opening of its own; the playlist is replaced.
    bool joins = false;
    // Among the launches of the opening, in start order, the place this one
    // takes (the last, as a rule; 0 when it was started before all others).
    std::size_t position = 0;
};

class LaunchGathering {
public:
    explicit LaunchGathering(std::chrono::milliseconds window = LAUNCH_GATHER_WINDOW)
        : window_(window) {}

    // Places a launch, taken in at `now`, and records it as a member of the
    // current opening (of a new one when it does not join). Only launches
    // whose processes started before the opening was first taken in can
    // join it: the shell starts a selection's processes all at once, while
    // a launch made once the window shows its playlist is one on its own.
    LaunchPlacement place(const LaunchStamp& stamp,
                          std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

    std::size_t members() const { return members_.size(); }

private:
    bool together(const LaunchStamp& a, const LaunchStamp& b) const;
    // a before b in the order the launches were made.
    static bool before(const LaunchStamp& a, const LaunchStamp& b);

    std::chrono::milliseconds window_;
    std::vector<LaunchStamp> members_;  // in start order
    std::chrono::system_clock::time_point opened_;  // when the first was taken in
};

}  // namespace orvane::app
