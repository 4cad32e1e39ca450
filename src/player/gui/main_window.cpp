#include "player/gui/main_window.h"

#include <utility>

#include "player/gui/media_player_frame.h"

namespace orvane::player::gui {

MainWindow create_main_window(std::vector<std::string> args_absolute,
                              std::optional<orvane::app::LoopbackSocket> claimed_port) {
    auto* frame = new MediaPlayerFrame(std::move(args_absolute), orvane::player::program_engine(),
                                       orvane::online::fetch_limits, std::move(claimed_port));
    return {frame, [frame] { frame->LoadCommandLine(); }};
}

}  // namespace orvane::player::gui
