// The launches' paths taken into the playlist: a launch on its own
// replaces it, and launches that came together (app/launch_gathering.h)
// make one playlist in the order they were started, whose first row plays.
#pragma once

#include <string>
#include <vector>

#include "app/launch_gathering.h"
#include "player/playback_controller.h"

namespace orvane::player {

class LaunchIntake {
public:
    explicit LaunchIntake(PlaybackController& playback) : playback_(playback) {}

    // A launch's paths as the instance listener hands them over, or the
    // window's own command line.
    void take(const std::vector<std::string>& paths, const app::LaunchStamp& stamp);
    // A launch known to be on its own: whatever comes next opens anew.
    void take_alone(const std::vector<std::string>& paths);

private:
    PlaybackController& playback_;
    // The launches of the current opening, and the paths of each, in the
    // order they were started.
    app::LaunchGathering launches_;
    std::vector<std::vector<std::string>> launch_paths_;
};

}  // namespace orvane::player
