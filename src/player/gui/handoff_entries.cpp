// The window's own command line and a second launch's files: the instance
// listener started, each launch's paths handed to the launch intake, and
// the window raised for a hand-off.
#include <string>
#include <utility>
#include <vector>

#include "app/constants.h"
#include "app/diagnostics.h"
#include "app/fs_text.h"
#include "app/service/instance_server.h"
#include "platform/platform.h"
#include "player/gui/media_player_frame.h"
#include "player/intake.h"

void MediaPlayerFrame::StartInstanceServer() {
    orvane::app::start_instance_server(
        [post = poster()](std::vector<std::string> paths, orvane::app::LaunchStamp stamp) {
            post([paths = std::move(paths), stamp](MediaPlayerFrame& frame) {
                frame.launches_->take(paths, stamp);
                frame.BringToFront();
            });
        },
        orvane::diagnostic, orvane::INSTANCE_PORT, orvane::app::HANDOFF_READ_TIMEOUT,
        std::move(claimed_port), jobs.token());
    claimed_port.reset();
}

void MediaPlayerFrame::LoadCommandLine() {
    const std::vector<std::string> args = std::move(command_line);
    command_line.clear();
    if (args.empty()) return;
    // The first of the launches of a multi-selection, as a rule: those that
    // reached the listener meanwhile join it. Where the system cannot say
    // when launches started, this one is told from the others by nothing
    // but time, so it stays an opening of its own, as it always was.
    if (const auto started = orvane::platform::this_process_started()) {
        launches_->take(args, {made_at, started});
        return;
    }
    playback_->take_in(args, true);
    if (playback_->rows().count() > 0) playback_->play_index(0);
}

bool MediaPlayerFrame::CommandLineLoadsAtOnce() const {
    return !command_line.empty() &&
           orvane::takes_in_by_name(command_line, orvane::regular_file_at) &&
           player->sets_at_once(command_line.front());
}

void MediaPlayerFrame::HandleExternalFiles(const std::vector<std::string>& paths) {
    launches_->take_alone(paths);
    BringToFront();
}

void MediaPlayerFrame::BringToFront() {
    if (IsIconized()) Iconize(false);
    Raise();
    RequestUserAttention();
}
