#include "player/gui/main_window.h"

#include <utility>

#include "player/gui/media_player_frame.h"

namespace orvane::player::gui {

MainWindow create_main_window(std::vector<std::string> args_absolute) {
    auto* frame = new MediaPlayerFrame(std::move(args_absolute));
    return {frame, [frame] { frame->LoadCommandLine(); }};
}

}  // namespace orvane::player::gui
