/*
 * Makes the frame with its engine and hands start-up a plain wxFrame pointer, a deferred loader
 * and a flag.
 */
#include "player/gui/main_window.h"

#include <utility>

#include "player/gui/media_player_frame.h"

namespace orvane::player::gui {

MainWindow create_main_window(std::vector<std::string> args_absolute,
                              std::optional<orvane::app::LoopbackSocket> claimed_port) {
    // The engine is made while the frame's first controls are.
    std::optional<std::string> first;
    // Copied before the list is moved into the frame below.
    if (!args_absolute.empty()) first = args_absolute.front();
    auto* frame = new MediaPlayerFrame(std::move(args_absolute),
                                       orvane::player::start_program_engine(std::move(first)),
                                       orvane::online::fetch_limits, std::move(claimed_port));
    // The flag is worked out now, while the frame still holds its command line; LoadCommandLine
    // empties it.
    return {frame, [frame] { frame->LoadCommandLine(); }, frame->CommandLineLoadsAtOnce()};
}

}  // namespace orvane::player::gui
