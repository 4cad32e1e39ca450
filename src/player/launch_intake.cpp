#include "player/launch_intake.h"

#include <cstddef>

namespace orvane::player {

void LaunchIntake::take(const std::vector<std::string>& paths, const app::LaunchStamp& stamp) {
    const app::LaunchPlacement placed = launches_.place(stamp);
    if (!placed.joins) {
        launch_paths_.assign(1, paths);
        playback_.replace_playlist(paths);
        return;
    }
    launch_paths_.insert(launch_paths_.begin() + static_cast<std::ptrdiff_t>(placed.position),
                         paths);
    PlaylistRows& rows = playback_.rows();
    if (placed.position + 1 == launch_paths_.size()) {
        // The latest started, as a rule: its rows follow.
        const bool nothing_before = rows.count() == 0;
        playback_.take_in(paths, true);
        if (nothing_before && rows.count() > 0) playback_.play_index(0);
    } else {
        // Started before some that were taken in already: the opening's
        // rows are made again in start order.
        rows.clear();
        for (const auto& launch : launch_paths_) playback_.take_in(launch, true);
        if (placed.position == 0 && rows.count() > 0) playback_.play_index(0);
    }
}

void LaunchIntake::take_alone(const std::vector<std::string>& paths) {
    launches_ = app::LaunchGathering();
    launch_paths_.clear();
    playback_.replace_playlist(paths);
}

}  // namespace orvane::player
