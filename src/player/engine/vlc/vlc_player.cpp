#include "player/engine/vlc/vlc_player.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <thread>
#include <utility>

#include "app/fs_text.h"
#include "player/decoder_threads.h"
#include "player/intake.h"
#include "player/media_types.h"

namespace orvane::player::vlc {

namespace {

EngineState state_of(libvlc_state_t state) {
    switch (state) {
        case libvlc_NothingSpecial: return EngineState::idle;
        case libvlc_Opening: return EngineState::opening;
        case libvlc_Buffering: return EngineState::buffering;
        case libvlc_Playing: return EngineState::playing;
        case libvlc_Paused: return EngineState::paused;
        case libvlc_Stopped: return EngineState::stopped;
        case libvlc_Ended: return EngineState::ended;
        case libvlc_Error: return EngineState::error;
    }
    return EngineState::error;
}

// The engine answers -1 for a time or length it does not know.
std::chrono::milliseconds known_or_zero(libvlc_time_t ms) {
    return std::chrono::milliseconds(ms > 0 ? ms : 0);
}

// Streams and the audio-only formats play without a header read first.
bool reads_headers_first(const std::string& location) {
    return !is_stream_address(location) && may_hold_video(location);
}

}  // namespace

VlcPlayer::VlcPlayer(std::unique_ptr<VlcInstance> instance, HeaderWaits waits)
    : waits_(waits), instance_(std::move(instance)), api_(instance_->api()) {
    bridge_->get_object = api_->libvlc_log_get_object;
    player_ = PlayerHandle(api_, api_->libvlc_media_player_new(instance_->get()));
    if (!player_) {
        const char* msg = api_->libvlc_errmsg();
        throw EngineError(msg && *msg ? msg : "libvlc_media_player_new no pudo crear el reproductor");
    }
    // The engine's words on why a media failed come as messages, not with
    // its error event.
    api_->libvlc_log_set(instance_->get(), &VlcPlayer::on_engine_log, bridge_.get());
}

VlcPlayer::~VlcPlayer() {
    {
        // Events the engine sends while it winds down reach no one.
        std::lock_guard<std::mutex> hold(bridge_->lock);
        bridge_->sink = nullptr;
    }
    // The instance still writes messages as it winds down; they are not
    // kept (the engine waits for a message being handed over).
    api_->libvlc_log_unset(instance_->get());
    // The player handle is released next, then the instance, then the
    // bridge.
}

void VlcPlayer::Bridge::send(PlayerEvent::Kind kind, std::string detail) {
    std::lock_guard<std::mutex> hold(lock);
    if (sink) sink(PlayerEvent{kind, serial.load(), std::move(detail)});
}

void VlcPlayer::Bridge::note_error(const char* object_type, std::string text) {
    const std::string_view type = object_type ? object_type : "";
    // The outputs and decoders fail on their own (no sound device): they
    // say nothing of why a media could not be opened.
    if (type == "audio output" || type == "video output" || type == "vout display" ||
        type == "decoder" || type == "window" || type == "vout window") {
        return;
    }
    std::lock_guard<std::mutex> hold(lock);
    auto& list = type == "input" ? input_errors : errors;
    // A few lines say it all; a flood of them is not kept.
    if (list.size() >= 4 || std::find(list.begin(), list.end(), text) != list.end()) return;
    list.push_back(std::move(text));
}

std::string VlcPlayer::Bridge::failure() {
    std::lock_guard<std::mutex> hold(lock);
    const auto& list = errors.empty() ? input_errors : errors;
    std::string out;
    for (const auto& line : list) {
        if (!out.empty()) out += "; ";
        out += line;
    }
    return out;
}

void VlcPlayer::on_engine_log(void* bridge, int level, const libvlc_log_t* context,
                              const char* format, va_list args) {
    if (level < LIBVLC_ERROR || !format) return;
    char text[512];
    const int n = std::vsnprintf(text, sizeof text, format, args);
    if (n <= 0) return;
    std::string line(text);
    // Some messages run over two lines.
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    auto* b = static_cast<Bridge*>(bridge);
    const char* type = nullptr;
    const char* header = nullptr;
    uintptr_t id = 0;
    b->get_object(context, &type, &header, &id);
    b->note_error(type, std::move(line));
}

void VlcPlayer::on_engine_event(const libvlc_event_t* event, void* bridge) {
    auto* b = static_cast<Bridge*>(bridge);
    switch (event->type) {
        case libvlc_MediaPlayerPlaying: b->send(PlayerEvent::Kind::playing); break;
        case libvlc_MediaPlayerPaused: b->send(PlayerEvent::Kind::paused); break;
        // A media that failed to open ends in the ended state too, but the
        // engine announces that with its stopped event.
        case libvlc_MediaPlayerEndReached:
        case libvlc_MediaPlayerStopped: b->send(PlayerEvent::Kind::ended); break;
        case libvlc_MediaMetaChanged: b->send(PlayerEvent::Kind::meta_changed); break;
        case libvlc_MediaPlayerEncounteredError:
            b->send(PlayerEvent::Kind::failed, b->failure());
            break;
        case libvlc_MediaParsedChanged: {
            std::lock_guard<std::mutex> hold(b->lock);
            // A word about a media given up on before is not this one's.
            if (event->p_obj == b->parsing) {
                b->parsed = true;
                b->parsed_changed.notify_all();
            }
            break;
        }
        default: break;
    }
}

void VlcPlayer::on_event(EventSink sink) {
    {
        std::lock_guard<std::mutex> hold(bridge_->lock);
        bridge_->sink = std::move(sink);
    }
    libvlc_event_manager_t* events = api_->libvlc_media_player_event_manager(player_.get());
    for (const libvlc_event_e type :
         {libvlc_MediaPlayerPlaying, libvlc_MediaPlayerPaused, libvlc_MediaPlayerEndReached,
          libvlc_MediaPlayerStopped, libvlc_MediaPlayerEncounteredError}) {
        api_->libvlc_event_attach(events, type, &VlcPlayer::on_engine_event, bridge_.get());
    }
}

void VlcPlayer::set_location(const std::string& location) {
    // The one prepared goes with the first media set, whichever it is.
    std::optional<Prepared> ahead = std::exchange(prepared_, std::nullopt);
    const bool read_ahead = ahead && ahead->location == location;
    // The player keeps its own reference; ours goes with `media`.
    VlcMedia media = read_ahead ? std::move(ahead->media) : new_media(location);
    held_.reset();  // the new media chooses its own tracks
    {
        std::lock_guard<std::mutex> hold(bridge_->lock);
        bridge_->errors.clear();
        bridge_->input_errors.clear();
    }
    bridge_->serial.fetch_add(1);
    if (media) {
        // A stream's now-playing text changes while it plays; the engine
        // says so rather than being asked on every tick. The media's
        // listeners go with the media.
        api_->libvlc_event_attach(api_->libvlc_media_event_manager(media.get()),
                                  libvlc_MediaMetaChanged, &VlcPlayer::on_engine_event,
                                  bridge_.get());
    }
    // A file on a slow disk or share plays with the engine's own thread
    // count rather than holding the window longer.
    if (media && !read_ahead && reads_headers_first(location)) {
        fit_decoder(media.get(), waits_.when_set);
    }
    api_->libvlc_media_player_set_media(player_.get(), media.get());
}

void VlcPlayer::prepare(const std::string& location) {
    // Only a file: a folder's headers would be its listing.
    if (!reads_headers_first(location) || is_m3u_path(location) || !regular_file_at(location)) {
        return;
    }
    VlcMedia media = new_media(location);
    // At start-up the window waits for this: from a disk slower than that
    // the file is read again when it is set, once the window is up.
    if (media && fit_decoder(media.get(), waits_.ahead)) {
        prepared_ = Prepared{location, std::move(media)};
    }
}

bool VlcPlayer::sets_at_once(const std::string& location) const {
    return (prepared_ && prepared_->location == location) || !reads_headers_first(location);
}

VlcMedia VlcPlayer::new_media(const std::string& location) const {
    VlcMedia media(api_, is_stream_address(location)
                             ? api_->libvlc_media_new_location(instance_->get(), location.c_str())
                             : api_->libvlc_media_new_path(instance_->get(), location.c_str()));
    if (media) {
        for (const auto& option : instance_->media_options()) {
            api_->libvlc_media_add_option(media.get(), option.c_str());
        }
    }
    return media;
}

bool VlcPlayer::fit_decoder(libvlc_media_t* media, std::chrono::milliseconds wait) {
    // A local file's headers take a few milliseconds to read.
    libvlc_event_manager_t* events = api_->libvlc_media_event_manager(media);
    api_->libvlc_event_attach(events, libvlc_MediaParsedChanged, &VlcPlayer::on_engine_event,
                              bridge_.get());
    {
        std::lock_guard<std::mutex> hold(bridge_->lock);
        bridge_->parsing = media;
        bridge_->parsed = false;
    }
    bool parsed = false;
    if (api_->libvlc_media_parse_with_options(media, libvlc_media_parse_local,
                                              static_cast<int>(wait.count())) == 0) {
        std::unique_lock<std::mutex> hold(bridge_->lock);
        parsed = bridge_->parsed_changed.wait_for(hold, wait + std::chrono::milliseconds(50),
                                                  [&] { return bridge_->parsed; });
    }
    if (!parsed) api_->libvlc_media_parse_stop(media);
    api_->libvlc_event_detach(events, libvlc_MediaParsedChanged, &VlcPlayer::on_engine_event,
                              bridge_.get());
    {
        std::lock_guard<std::mutex> hold(bridge_->lock);
        bridge_->parsing = nullptr;
    }
    if (!parsed || api_->libvlc_media_get_parsed_status(media) != libvlc_media_parsed_status_done) {
        return false;
    }
    VideoTrackFacts video;
    libvlc_media_track_t** tracks = nullptr;
    const unsigned count = api_->libvlc_media_tracks_get(media, &tracks);
    for (unsigned i = 0; i < count; ++i) {
        const libvlc_media_track_t* track = tracks[i];
        if (track->i_type != libvlc_track_video || !track->video) continue;
        video = {track->video->i_width, track->video->i_height, track->video->i_frame_rate_num,
                 track->video->i_frame_rate_den, track->i_codec};
        break;
    }
    if (tracks) api_->libvlc_media_tracks_release(tracks, count);
    const int threads = decoder_threads(video, std::thread::hardware_concurrency());
    if (threads > 0) {
        const std::string option = ":avcodec-threads=" + std::to_string(threads);
        api_->libvlc_media_add_option(media, option.c_str());
    }
    return true;
}

bool VlcPlayer::has_media() const {
    return static_cast<bool>(VlcMedia(api_, api_->libvlc_media_player_get_media(player_.get())));
}

std::optional<NowPlayingMeta> VlcPlayer::meta() const {
    VlcMedia media(api_, api_->libvlc_media_player_get_media(player_.get()));
    if (!media) return std::nullopt;
    return NowPlayingMeta{media.meta(libvlc_meta_NowPlaying), media.meta(libvlc_meta_Title),
                          media.meta(libvlc_meta_Artist)};
}

void VlcPlayer::release_video(bool resume_at_held_time) {
    if (!held_) return;
    const HeldVideo held = *held_;
    held_.reset();
    api_->libvlc_video_set_track(player_.get(), held.track);
    // The track comes back at the next key picture; a seek to the paused
    // time decodes up to it at once.
    if (resume_at_held_time) api_->libvlc_media_player_set_time(player_.get(), held.time);
}

bool VlcPlayer::shows_video() const { return api_->libvlc_media_player_has_vout(player_.get()) > 0; }

bool VlcPlayer::snapshot(const std::string& png_path) {
    return api_->libvlc_video_take_snapshot(player_.get(), 0, png_path.c_str(), 0, 0) == 0;
}

void VlcPlayer::hold_video() {
    // A stream that cannot seek could not be refilled from the paused time:
    // its picture would wait for the next key frame.
    if (held_ || api_->libvlc_media_player_get_state(player_.get()) != libvlc_Paused ||
        !api_->libvlc_media_player_is_seekable(player_.get())) {
        return;
    }
    const int track = api_->libvlc_video_get_track(player_.get());
    if (track < 0) return;
    held_ = HeldVideo{track, api_->libvlc_media_player_get_time(player_.get())};
    api_->libvlc_video_set_track(player_.get(), -1);
}

void VlcPlayer::play() {
    release_video(true);
    api_->libvlc_media_player_play(player_.get());
}
void VlcPlayer::pause() {
    release_video(true);
    api_->libvlc_media_player_pause(player_.get());
}
void VlcPlayer::stop() {
    // The input goes with the stop: no track to give back.
    held_.reset();
    api_->libvlc_media_player_stop(player_.get());
}
bool VlcPlayer::is_playing() const { return api_->libvlc_media_player_is_playing(player_.get()) != 0; }
EngineState VlcPlayer::state() const {
    return state_of(api_->libvlc_media_player_get_state(player_.get()));
}
float VlcPlayer::position() const { return api_->libvlc_media_player_get_position(player_.get()); }
void VlcPlayer::set_position(float f) {
    release_video(false);
    api_->libvlc_media_player_set_position(player_.get(), f);
}
std::chrono::milliseconds VlcPlayer::length() const {
    return known_or_zero(api_->libvlc_media_player_get_length(player_.get()));
}
std::chrono::milliseconds VlcPlayer::time() const {
    return known_or_zero(api_->libvlc_media_player_get_time(player_.get()));
}
void VlcPlayer::set_time(std::chrono::milliseconds time) {
    release_video(false);
    api_->libvlc_media_player_set_time(player_.get(), static_cast<libvlc_time_t>(time.count()));
}
void VlcPlayer::set_volume(int percent) { api_->libvlc_audio_set_volume(player_.get(), percent); }
int VlcPlayer::volume() const { return api_->libvlc_audio_get_volume(player_.get()); }
void VlcPlayer::set_mute(bool muted) { api_->libvlc_audio_set_mute(player_.get(), muted ? 1 : 0); }
// The engine answers -1 while it has no audio output.
bool VlcPlayer::is_muted() const { return api_->libvlc_audio_get_mute(player_.get()) == 1; }

void VlcPlayer::set_window(std::uintptr_t handle) {
#if defined(_WIN32)
    api_->libvlc_media_player_set_hwnd(player_.get(), reinterpret_cast<void*>(handle));
#elif defined(__APPLE__)
    api_->libvlc_media_player_set_nsobject(player_.get(), reinterpret_cast<void*>(handle));
#else
    api_->libvlc_media_player_set_xwindow(player_.get(), static_cast<uint32_t>(handle));
#endif
}

}  // namespace orvane::player::vlc
