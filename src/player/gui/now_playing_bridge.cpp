// What the window tells the desktop of what it plays, and the desktop's
// commands run through the window's own handlers.
#include <wx/slider.h>

#include "player/command_table.h"
#include "player/gui/desktop_integration.h"
#include "player/gui/media_player_frame.h"
#include "player/gui/talvik_playlist.h"
#include "player/window_title.h"

using orvane::player::Command;
using orvane::player::MediaCommand;
using orvane::player::NowPlaying;

void MediaPlayerFrame::StartDesktopIntegration() {
    desktop = orvane::player::gui::start_desktop_integration(
        [post = poster()](const MediaCommand& command) {
            post([command](MediaPlayerFrame& frame) { frame.OnMediaCommand(command); });
        },
        [this] { return player->time(); }, reinterpret_cast<std::uintptr_t>(GetHandle()));
    PublishNowPlaying();
}

NowPlaying MediaPlayerFrame::now_playing() const {
    using State = orvane::player::EngineState;
    using Status = orvane::player::PlaybackStatus;
    NowPlaying now;
    switch (player->state()) {
        // Opening or filling its buffer, a media keeps the status it had:
        // a desktop told "playing" would be right to ask for a pause that
        // the engine cannot make yet.
        case State::opening:
        case State::buffering: now.status = published_status; break;
        case State::playing: now.status = Status::playing; break;
        case State::paused: now.status = Status::paused; break;
        default: now.status = Status::stopped; break;
    }
    const long count = playlist->count();
    if (player->has_media()) {
        now.track = player->media_serial();
        now.location = playing_location;
        now.title = std::string(orvane::title_shown(GetTitle().utf8_string()));
        now.length = player->length();
        now.position = player->time();
        now.video = now.status == Status::playing && player->shows_video();
    }
    now.volume = vol_slider->GetValue();
    now.can_play = player->has_media() || count > 0;
    now.can_go_next = count > 0;
    now.can_go_previous = count > 0;
    now.can_seek = now.length > std::chrono::milliseconds::zero();
    return now;
}

void MediaPlayerFrame::PublishNowPlaying() {
    if (!desktop) return;
    const NowPlaying now = now_playing();
    published_status = now.status;
    desktop->publish(now);
}

void MediaPlayerFrame::OnMediaCommand(const MediaCommand& command) {
    using Kind = MediaCommand::Kind;
    switch (command.kind) {
        case Kind::play: RunCommand(Command::play); break;
        // Pause is a toggle in the window; asked to pause, only what plays
        // is paused.
        case Kind::pause:
            if (player->is_playing()) RunCommand(Command::pause);
            break;
        case Kind::play_pause: RunCommand(Command::play_or_pause); break;
        case Kind::stop: RunCommand(Command::stop); break;
        case Kind::next: RunCommand(Command::next); break;
        case Kind::previous: RunCommand(Command::previous); break;
        case Kind::seek_by:
        case Kind::seek_to: {
            const auto target = orvane::player::seek_target(now_playing(), command);
            if (target.past_end) {
                RunCommand(Command::next);
            } else if (target.time >= std::chrono::milliseconds::zero()) {
                player->set_time(target.time);
                DropStillIfReleased();
            }
            break;
        }
        case Kind::set_volume:
            // As the volume keys do: the slider, then the slider's value
            // applied.
            vol_slider->SetValue(command.volume);
            OnSetVolume();
            break;
        case Kind::raise:
            if (IsIconized()) Iconize(false);
            Raise();
            break;
    }
    PublishNowPlaying();
}
