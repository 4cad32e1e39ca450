#include "player/playback_controller.h"

#include <algorithm>
#include <utility>

#include "app/diagnostics.h"
#include "app/utf8.h"
#include "player/display_name.h"
#include "player/playlist_intake.h"
#include "player/transport_rules.h"
#include "player/unplayable_entry.h"
#include "player/window_title.h"

namespace orvane::player {

namespace {

// Whether row `index` still holds `location`: a hand-off may have refilled
// the list under the entry playing.
bool row_holds(const PlaylistRows& rows, long index, const std::string& location) {
    return index >= 0 && index < rows.count() && rows.location(index) == location;
}

// A file name need not be UTF-8; its stray bytes are left out rather than
// the whole name lost.
std::string shown_name(const std::string& location) {
    return orvane::replace_invalid_utf8(orvane::display_name(location));
}

}  // namespace

PlaybackController::PlaybackController(Engine& engine, PlaylistRows& rows, PlaybackView& view,
                                       std::uint32_t seed)
    : engine_(engine), rows_(rows), view_(view), title_(orvane::WINDOW_TITLE), rng_(seed) {}

// ---- intake -------------------------------------------------------------------

void PlaybackController::add_to_playlist(const std::string& path) { take_in({path}, false); }

void PlaybackController::take_in(const std::vector<std::string>& paths, bool skip_missing) {
    player::take_in(rows_, paths, skip_missing);
}

void PlaybackController::take_in_and_play(const std::vector<std::string>& paths) {
    const long start = rows_.count();
    take_in(paths, false);
    play_index(start);
}

void PlaybackController::replace_playlist(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    // What was playing goes on even if none of the new paths is taken.
    rows_.clear();
    take_in(paths, true);
    if (rows_.count() > 0) play_index(0);
}

// ---- playback -----------------------------------------------------------------

void PlaybackController::play_index(long index) {
    if (index < 0 || index >= rows_.count()) return;
    current_index_ = index;
    const std::string location = rows_.location(index);
    // Another entry ends the tries of a dropped station.
    cancel_stream_retry();
    stream_retry_.start(location);
    engine_.set_location(location);
    playing_location_ = location;
    engine_.play();
    view_.drop_still_if_released();
    meta_title_.clear();
    meta_stale_ = true;
    view_.follow_playback(true);
    show_title(orvane::window_title(shown_name(location)));
    rows_.select_row(index);
    publish();
}

void PlaybackController::play_address(const std::string& address) {
    rows_.add_item(address);
    play_index(rows_.count() - 1);
}

void PlaybackController::play() {
    // Play while a dropped station waits for its next try tries at once.
    if (stream_retry_.waiting()) {
        retry_stream();
        return;
    }
    // The engine's own media decides, not the playlist: a media set earlier
    // resumes or starts again from its beginning.
    if (engine_.has_media()) {
        engine_.play();
        view_.drop_still_if_released();
    } else if (rows_.count() > 0) {
        play_index(0);
    }
}

void PlaybackController::pause() {
    cancel_stream_retry();
    engine_.pause();
    view_.drop_still_if_released();
}

void PlaybackController::stop() {
    cancel_stream_retry();
    engine_.stop();
    view_.drop_still_if_released();
}

void PlaybackController::play_or_pause() {
    if (engine_.is_playing()) {
        pause();
    } else {
        play();
    }
}

long PlaybackController::random_index(long count) {
    std::uniform_int_distribution<long> pick(0, count - 1);
    return pick(rng_);
}

void PlaybackController::previous() {
    const auto index = previous_index(current_index_, rows_.count(), shuffle_,
                                      [this](long count) { return random_index(count); });
    if (index) play_index(*index);
}

void PlaybackController::next() {
    const auto step = next_step(current_index_, rows_.count(), shuffle_, repeat_,
                                [this](long count) { return random_index(count); });
    switch (step.kind) {
        case NextStep::Kind::play: play_index(step.index); break;
        case NextStep::Kind::stop: stop(); break;
        case NextStep::Kind::nothing: break;
    }
}

void PlaybackController::toggle_repeat() {
    repeat_ = !repeat_;
    view_.show_repeat(repeat_);
}

void PlaybackController::seek_to_fraction(float fraction) {
    engine_.set_position(fraction);
    view_.drop_still_if_released();
}

void PlaybackController::seek_forward() {
    if (engine_.length() <= std::chrono::milliseconds::zero()) return;
    engine_.set_time(std::chrono::milliseconds(seek_forward_time(engine_.time().count())));
}

void PlaybackController::seek_back() {
    if (engine_.length() <= std::chrono::milliseconds::zero()) return;
    engine_.set_time(std::chrono::milliseconds(seek_back_time(engine_.time().count())));
}

void PlaybackController::set_volume(int percent) {
    volume_ = std::clamp(percent, 0, 100);
    engine_.set_volume(volume_);
    view_.show_volume(volume_, muted_);
    publish();
}

void PlaybackController::toggle_mute() {
    muted_ = !muted_;
    engine_.set_mute(muted_);
    view_.show_volume(volume_, muted_);
    publish();
}

// ---- what drives it -------------------------------------------------------------

void PlaybackController::tick() {
    // Two engine queries on most ticks (playing, position); the metadata
    // only when it may have changed, the state only when not playing.
    if (engine_.is_playing()) {
        // A length may be learnt only once the media plays.
        stream_retry_.playing(engine_.length());
        view_.show_position(slider_value(engine_.position()));
        if (meta_stale_) {
            meta_stale_ = false;
            if (const auto meta = engine_.meta()) {
                std::string text = metadata_text(meta->now_playing, meta->title, meta->artist);
                if (!text.empty() && text != meta_title_) {
                    meta_title_ = std::move(text);
                    show_title(orvane::window_title(meta_title_));
                }
            }
        }
        publish();
        return;
    }
    switch (engine_.state()) {
        case EngineState::ended: entry_ended(); break;
        case EngineState::opening:
        case EngineState::buffering:
        case EngineState::playing: break;  // still on its way: keep following it
        default:
            // Paused, stopped, failed or empty: nothing moves until the
            // engine says playback started again.
            view_.follow_playback(false);
            break;
    }
    publish();
}

void PlaybackController::on_engine_event(const PlayerEvent& event) {
    using Kind = PlayerEvent::Kind;
    // A word about a media that has been replaced since is old news.
    if (event.media_serial != engine_.media_serial()) return;
    switch (event.kind) {
        case Kind::playing:
            stream_retry_.playing(engine_.length());
            // It plays after all: whatever failed before is over.
            if (row_holds(rows_, current_index_, stream_retry_.location())) {
                rows_.set_unplayable(current_index_, false);
            }
            view_.drop_still_if_released();
            view_.follow_playback(true);
            break;
        case Kind::paused: view_.hold_paused_picture(); break;
        case Kind::meta_changed: meta_stale_ = true; break;
        case Kind::failed:
            if (stream_retry_.would_retry()) {
                // Said by the line of the next try.
                retry_reason_ = event.detail;
            } else if (row_holds(rows_, current_index_, stream_retry_.location())) {
                // The end rule goes on as for any end; the row keeps the sign.
                rows_.set_unplayable(current_index_, true);
                if (!event.detail.empty()) {
                    orvane::diagnostic(
                        unplayable_line(shown_name(stream_retry_.location()), event.detail));
                }
            }
            break;
        case Kind::ended:
            // Acted on as it comes, not on the next tick, so a run of
            // entries that end at once goes by at the engine's pace. The
            // state is asked again: a tick may have moved on already.
            view_.drop_still_if_released();
            if (engine_.state() == EngineState::ended) entry_ended();
            break;
    }
    publish();
}

void PlaybackController::entry_ended() {
    const auto step = stream_retry_.ended();
    switch (step.kind) {
        case StreamRetry::Step::Kind::end: next(); break;
        case StreamRetry::Step::Kind::wait: break;
        case StreamRetry::Step::Kind::retry:
            orvane::diagnostic(
                retry_line(shown_name(stream_retry_.location()), step, retry_reason_));
            retry_reason_.clear();
            // Nothing plays meanwhile; the title keeps the station's.
            view_.follow_playback(false);
            view_.wait_to_retry(std::chrono::milliseconds(step.delay));
            break;
    }
}

void PlaybackController::retry_stream() {
    view_.cancel_retry_wait();
    if (!stream_retry_.waiting()) return;
    stream_retry_.trying();
    engine_.set_location(stream_retry_.location());
    engine_.play();
    view_.drop_still_if_released();
    // The title changes only if the station's text does.
    meta_stale_ = true;
    view_.follow_playback(true);
}

void PlaybackController::cancel_stream_retry() {
    view_.cancel_retry_wait();
    retry_reason_.clear();
    stream_retry_.cancel();
}

void PlaybackController::media_command(const MediaCommand& command) {
    using Kind = MediaCommand::Kind;
    switch (command.kind) {
        case Kind::play: play(); break;
        // Pause is a toggle in the window; asked to pause, only what plays
        // is paused.
        case Kind::pause:
            if (engine_.is_playing()) pause();
            break;
        case Kind::play_pause: play_or_pause(); break;
        case Kind::stop: stop(); break;
        case Kind::next: next(); break;
        case Kind::previous: previous(); break;
        case Kind::seek_by:
        case Kind::seek_to: {
            const auto target = seek_target(now_playing(), command);
            if (target.past_end) {
                next();
            } else if (target.time >= std::chrono::milliseconds::zero()) {
                engine_.set_time(target.time);
                view_.drop_still_if_released();
            }
            break;
        }
        // As the volume keys do.
        case Kind::set_volume: set_volume(command.volume); break;
        case Kind::raise: break;  // the window's own
    }
    publish();
}

void PlaybackController::show_title(std::string title) {
    title_ = std::move(title);
    view_.show_title(title_);
}

// ---- the desktop ------------------------------------------------------------------

NowPlaying PlaybackController::now_playing() const {
    using Status = PlaybackStatus;
    NowPlaying now;
    switch (engine_.state()) {
        // Opening or filling its buffer, a media keeps the status it had:
        // a desktop told "playing" would be right to ask for a pause that
        // the engine cannot make yet.
        case EngineState::opening:
        case EngineState::buffering: now.status = published_status_; break;
        case EngineState::playing: now.status = Status::playing; break;
        case EngineState::paused: now.status = Status::paused; break;
        default: now.status = Status::stopped; break;
    }
    const long count = rows_.count();
    if (engine_.has_media()) {
        now.track = engine_.media_serial();
        now.location = playing_location_;
        now.title = std::string(orvane::title_shown(title_));
        now.length = engine_.length();
        now.position = engine_.time();
        now.video = now.status == Status::playing && engine_.shows_video();
    }
    now.volume = volume_;
    now.can_play = engine_.has_media() || count > 0;
    now.can_go_next = count > 0;
    now.can_go_previous = count > 0;
    now.can_seek = now.length > std::chrono::milliseconds::zero();
    return now;
}

void PlaybackController::set_listener(NowPlayingListener* listener) {
    listener_ = listener;
    publish();
}

void PlaybackController::publish() {
    if (!listener_) return;
    const NowPlaying now = now_playing();
    published_status_ = now.status;
    listener_->publish(now);
}

}  // namespace orvane::player
