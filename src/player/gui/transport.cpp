// The transport bar's behaviour and the refresh timer.
#include <chrono>
#include <random>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include "app/diagnostics.h"
#include "app/gui/accessible.h"
#include "app/utf8.h"
#include "player/command_table.h"
#include "player/display_name.h"
#include "player/gui/media_player_frame.h"
#include "player/gui/talvik_playlist.h"
#include "player/transport_rules.h"
#include "player/unplayable_entry.h"
#include "player/window_title.h"
#include "app/gui/wx_text.h"

namespace rules = orvane::player;

namespace {

// Whether row `index` still holds `location`: a hand-off may have refilled
// the list under the entry playing.
bool row_holds(const TalvikPlaylist& list, long index, const std::string& location) {
    return index >= 0 && index < list.count() && list.location(index) == location;
}

}  // namespace

void MediaPlayerFrame::BindTransport() {
    // The buttons are bound to their commands where they are made
    // (CommandButton).
    Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { OnSetVolume(); }, vol_slider->GetId());
    playlist->Bind(wxEVT_LIST_ITEM_ACTIVATED,
                   [this](wxListEvent& event) { OnPlayPlaylist(event.GetIndex()); });
    retry_timer.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { RetryStream(); }, retry_timer.GetId());
}

void MediaPlayerFrame::OnPlay() {
    // Play while a dropped station waits for its next try tries at once.
    if (stream_retry.waiting()) {
        RetryStream();
        return;
    }
    // The player's own media decides, not the playlist: a media set earlier
    // resumes or starts again from its beginning.
    if (player->has_media()) {
        player->play();
        DropStillIfReleased();
    } else if (playlist->count() > 0) {
        play_index(0);
    }
}

void MediaPlayerFrame::OnPause() {
    CancelStreamRetry();
    player->pause();
    DropStillIfReleased();
}

void MediaPlayerFrame::OnStop() {
    CancelStreamRetry();
    player->stop();
    DropStillIfReleased();
}

long MediaPlayerFrame::random_index(long count) {
    std::uniform_int_distribution<long> pick(0, count - 1);
    return pick(rng);
}

void MediaPlayerFrame::OnPrev() {
    const auto index = rules::previous_index(current_index, playlist->count(), is_shuffle,
                                             [this](long count) { return random_index(count); });
    if (index) play_index(*index);
}

void MediaPlayerFrame::OnNext() {
    const auto step = rules::next_step(current_index, playlist->count(), is_shuffle, is_repeat,
                                       [this](long count) { return random_index(count); });
    switch (step.kind) {
        case rules::NextStep::Kind::play: play_index(step.index); break;
        case rules::NextStep::Kind::stop: OnStop(); break;
        case rules::NextStep::Kind::nothing: break;
    }
}

void MediaPlayerFrame::OnShuffle() { is_shuffle = shuffle_btn->GetValue(); }

void MediaPlayerFrame::OnRepeat() {
    is_repeat = !is_repeat;
    repeat_btn->SetLabel(ButtonLabel(orvane::player::Command::repeat, is_repeat));
    orvane::gui::describe(repeat_btn, orvane::gui::to_utf8(repeat_btn->GetLabel()));
    // A new label is laid out by the bar that holds it: the frame's own
    // layout would leave its one child, and so the bar, as it is.
    repeat_btn->GetParent()->Layout();
}

void MediaPlayerFrame::OnSetVolume() {
    // A new level leaves the sound silenced if it was.
    player->set_volume(vol_slider->GetValue());
    ShowVolume();
}

void MediaPlayerFrame::OnMute() {
    is_muted = !is_muted;
    player->set_mute(is_muted);
    ShowVolume();
}

void MediaPlayerFrame::ShowVolume() {
    vol_label->SetLabel(orvane::gui::utf8(rules::volume_label(vol_slider->GetValue(), is_muted)));
    vol_label->GetParent()->Layout();
    PublishNowPlaying();
}

void MediaPlayerFrame::OnSetTime() {
    player->set_position(rules::slider_fraction(timeslider->GetValue()));
    DropStillIfReleased();
    DescribePosition();
}

void MediaPlayerFrame::OnPlayPause() {
    if (player->is_playing()) {
        OnPause();
    } else {
        OnPlay();
    }
}

void MediaPlayerFrame::OnSeekForward() {
    if (player->length() <= std::chrono::milliseconds::zero()) return;
    player->set_time(std::chrono::milliseconds(rules::seek_forward_time(player->time().count())));
}

void MediaPlayerFrame::OnSeekBack() {
    if (player->length() <= std::chrono::milliseconds::zero()) return;
    player->set_time(std::chrono::milliseconds(rules::seek_back_time(player->time().count())));
}

void MediaPlayerFrame::StartTimer() {
    if (!timer.IsRunning()) timer.Start(500);
}

void MediaPlayerFrame::OnTimer() {
    // Two engine queries on most ticks (playing, position); the metadata
    // only when it may have changed, the state only when not playing.
    if (player->is_playing()) {
        // A length may be learnt only once the media plays.
        stream_retry.playing(player->length());
        // Setting the value from here sends no slider event, so it never
        // seeks.
        timeslider->SetValue(rules::slider_value(player->position()));
        DescribePosition();
        if (meta_stale) {
            meta_stale = false;
            if (const auto meta = player->meta()) {
                std::string text =
                    rules::metadata_text(meta->now_playing, meta->title, meta->artist);
                if (!text.empty() && text != current_meta_title) {
                    current_meta_title = std::move(text);
                    SetTitle(orvane::gui::utf8(orvane::window_title(current_meta_title)));
                }
            }
        }
        PublishNowPlaying();
        return;
    }
    using State = orvane::player::EngineState;
    switch (player->state()) {
        case State::ended: OnEntryEnded(); break;
        case State::opening:
        case State::buffering:
        case State::playing: break;  // still on its way: keep following it
        default:
            // Paused, stopped, failed or empty: nothing moves until the
            // engine says playback started again.
            timer.Stop();
            break;
    }
    PublishNowPlaying();
}

void MediaPlayerFrame::OnEngineEvent(orvane::player::PlayerEvent event) {
    using Kind = orvane::player::PlayerEvent::Kind;
    // A word about a media that has been replaced since is old news.
    if (event.media_serial != player->media_serial()) return;
    switch (event.kind) {
        case Kind::playing:
            stream_retry.playing(player->length());
            // It plays after all: whatever failed before is over.
            if (row_holds(*playlist, current_index, stream_retry.location())) {
                playlist->set_unplayable(current_index, false);
            }
            DropStillIfReleased();
            StartTimer();
            break;
        case Kind::paused: HoldPausedPicture(); break;
        case Kind::meta_changed: meta_stale = true; break;
        case Kind::failed:
            if (stream_retry.would_retry()) {
                // Said by the line of the next try.
                retry_reason = event.detail;
            } else if (row_holds(*playlist, current_index, stream_retry.location())) {
                // The end rule goes on as for any end; the row keeps the sign.
                playlist->set_unplayable(current_index, true);
                if (!event.detail.empty()) {
                    orvane::diagnostic(rules::unplayable_line(
                        orvane::replace_invalid_utf8(orvane::display_name(stream_retry.location())),
                        event.detail));
                }
            }
            break;
        case Kind::ended:
            // Acted on as it comes, not on the next tick, so a run of
            // entries that end at once goes by at the engine's pace. The
            // state is asked again: a tick may have moved on already.
            DropStillIfReleased();
            if (player->state() == orvane::player::EngineState::ended) OnEntryEnded();
            break;
    }
    PublishNowPlaying();
}

void MediaPlayerFrame::OnEntryEnded() {
    const auto step = stream_retry.ended();
    switch (step.kind) {
        case rules::StreamRetry::Step::Kind::end: OnNext(); break;
        case rules::StreamRetry::Step::Kind::wait: break;
        case rules::StreamRetry::Step::Kind::retry:
            orvane::diagnostic(rules::retry_line(
                orvane::replace_invalid_utf8(orvane::display_name(stream_retry.location())), step,
                retry_reason));
            retry_reason.clear();
            // Nothing plays meanwhile; the title keeps the station's.
            timer.Stop();
            retry_timer.StartOnce(
                static_cast<int>(std::chrono::milliseconds(step.delay).count()));
            break;
    }
}

void MediaPlayerFrame::RetryStream() {
    retry_timer.Stop();
    if (!stream_retry.waiting()) return;
    stream_retry.trying();
    player->set_location(stream_retry.location());
    player->play();
    DropStillIfReleased();
    // The title changes only if the station's text does.
    meta_stale = true;
    StartTimer();
}

void MediaPlayerFrame::CancelStreamRetry() {
    retry_timer.Stop();
    retry_reason.clear();
    stream_retry.cancel();
}

void MediaPlayerFrame::OnPlayPlaylist(long row) { play_index(row); }
