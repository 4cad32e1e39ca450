// The running instance's side of the single-instance hand-off: the listener
// started with the window, and the taking-in of a second launch's paths.
#include <string>
#include <utility>
#include <vector>

#include "app/service/instance_server.h"
#include "player/gui/media_player_frame.h"
#include "player/gui/talvik_playlist.h"

void MediaPlayerFrame::StartInstanceServer() {
    orvane::app::start_instance_server([post = poster()](std::vector<std::string> paths) {
        post([paths = std::move(paths)](MediaPlayerFrame& frame) { frame.HandleExternalFiles(paths); });
    });
}

void MediaPlayerFrame::HandleExternalFiles(const std::vector<std::string>& paths) {
    if (!paths.empty()) {
        // What was playing goes on even if none of the new paths is taken.
        playlist->clear();
        take_in(paths, true);
        if (playlist->count() > 0) play_index(0);
    }
    if (IsIconized()) Iconize(false);
    Raise();
    RequestUserAttention();
}
