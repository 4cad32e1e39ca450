#include "player/gui/vlc_engine.h"

#include "player/intake.h"

namespace orvane::player {

std::shared_ptr<const VlcApi> VlcApi::load(const std::vector<std::string>& candidates) {
    auto api = std::make_shared<VlcApi>();
    std::string errors;
    for (const auto& name : candidates) {
        try {
            api->library_ = platform::SharedLibrary(name);
            break;
        } catch (const platform::SystemError& e) {
            if (!errors.empty()) errors += "; ";
            errors += e.what();
        }
    }
    if (!api->library_) throw EngineMissing(errors.empty() ? "sin candidatos" : errors);
    // Platform-specific window setters are optional: each build uses only
    // its own, and a library may lack the others.
    const auto optional = [](std::string_view n) {
        return n == "libvlc_media_player_set_hwnd" || n == "libvlc_media_player_set_nsobject" ||
               n == "libvlc_media_player_set_xwindow";
    };
#define ORVANE_VLC_RESOLVE(name)                                                    \
    api->name = reinterpret_cast<decltype(&::name)>(api->library_.symbol(#name));   \
    if (!api->name && !optional(#name)) throw EngineMissing("falta " #name);
    ORVANE_VLC_FUNCTIONS(ORVANE_VLC_RESOLVE)
#undef ORVANE_VLC_RESOLVE
    return api;
}

std::string VlcMedia::meta(libvlc_meta_t field) const {
    if (!media_) return {};
    char* text = api_->libvlc_media_get_meta(media_, field);
    if (!text) return {};
    std::string out(text);
    api_->libvlc_free(text);
    return out;
}

VlcInstance::VlcInstance(const std::vector<std::string>& library_candidates,
                         const std::optional<std::string>& plugin_dir,
                         const std::vector<std::string>& options) {
    api_ = VlcApi::load(library_candidates);
    if (plugin_dir) {
        // The engine reads its plug-in folder from the environment when it
        // starts; set before libvlc_new so the folder beside us wins.
        platform::set_env("VLC_PLUGIN_PATH", *plugin_dir);
    }
    std::vector<const char*> argv;
    for (const auto& option : options) argv.push_back(option.c_str());
    instance_ = api_->libvlc_new(static_cast<int>(argv.size()), argv.data());
    if (!instance_) {
        const char* msg = api_->libvlc_errmsg();
        throw EngineError(msg && *msg ? msg : "libvlc_new no pudo crear la instancia");
    }
}

VlcInstance::~VlcInstance() {
    if (instance_) api_->libvlc_release(instance_);
}

VlcPlayer::VlcPlayer(const VlcInstance& instance) : api_(instance.api()), instance_(instance) {
    player_ = api_->libvlc_media_player_new(instance.get());
    if (!player_) {
        const char* msg = api_->libvlc_errmsg();
        throw EngineError(msg && *msg ? msg : "libvlc_media_player_new no pudo crear el reproductor");
    }
}

VlcPlayer::~VlcPlayer() {
    {
        // Events the engine sends while it winds down reach no one.
        std::lock_guard<std::mutex> hold(bridge_->lock);
        bridge_->sink = nullptr;
    }
    if (player_) api_->libvlc_media_player_release(player_);
}

void VlcPlayer::Bridge::send(PlayerEvent::Kind kind) {
    std::lock_guard<std::mutex> hold(lock);
    if (sink) sink(PlayerEvent{kind, serial.load()});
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
        default: break;
    }
}

void VlcPlayer::on_event(EventSink sink) {
    {
        std::lock_guard<std::mutex> hold(bridge_->lock);
        bridge_->sink = std::move(sink);
    }
    libvlc_event_manager_t* events = api_->libvlc_media_player_event_manager(player_);
    for (const libvlc_event_e type : {libvlc_MediaPlayerPlaying, libvlc_MediaPlayerPaused,
                                    libvlc_MediaPlayerEndReached, libvlc_MediaPlayerStopped}) {
        api_->libvlc_event_attach(events, type, &VlcPlayer::on_engine_event, bridge_.get());
    }
}

void VlcPlayer::set_location(const std::string& location) {
    libvlc_media_t* raw = is_stream_address(location)
                              ? api_->libvlc_media_new_location(instance_.get(), location.c_str())
                              : api_->libvlc_media_new_path(instance_.get(), location.c_str());
    // The player keeps its own reference; ours goes with `media`.
    VlcMedia media(api_, raw);
    held_.reset();  // the new media chooses its own tracks
    bridge_->serial.fetch_add(1);
    if (media) {
        // A stream's now-playing text changes while it plays; the engine
        // says so rather than being asked on every tick. The media's
        // listeners go with the media.
        api_->libvlc_event_attach(api_->libvlc_media_event_manager(media.get()),
                                  libvlc_MediaMetaChanged, &VlcPlayer::on_engine_event,
                                  bridge_.get());
    }
    api_->libvlc_media_player_set_media(player_, media.get());
}

bool VlcPlayer::has_media() const {
    return static_cast<bool>(VlcMedia(api_, api_->libvlc_media_player_get_media(player_)));
}

std::optional<NowPlayingMeta> VlcPlayer::meta() const {
    VlcMedia media(api_, api_->libvlc_media_player_get_media(player_));
    if (!media) return std::nullopt;
    return NowPlayingMeta{media.meta(libvlc_meta_NowPlaying), media.meta(libvlc_meta_Title),
                          media.meta(libvlc_meta_Artist)};
}

void VlcPlayer::release_video(bool resume_at_held_time) {
    if (!held_) return;
    const HeldVideo held = *held_;
    held_.reset();
    api_->libvlc_video_set_track(player_, held.track);
    // The track comes back at the next key picture; a seek to the paused
    // time decodes up to it at once.
    if (resume_at_held_time) api_->libvlc_media_player_set_time(player_, held.time);
}

bool VlcPlayer::shows_video() const { return api_->libvlc_media_player_has_vout(player_) > 0; }

bool VlcPlayer::snapshot(const std::string& png_path) {
    return api_->libvlc_video_take_snapshot(player_, 0, png_path.c_str(), 0, 0) == 0;
}

void VlcPlayer::hold_video() {
    // A stream that cannot seek could not be refilled from the paused time:
    // its picture would wait for the next key frame.
    if (held_ || state() != libvlc_Paused || !api_->libvlc_media_player_is_seekable(player_)) return;
    const int track = api_->libvlc_video_get_track(player_);
    if (track < 0) return;
    held_ = HeldVideo{track, api_->libvlc_media_player_get_time(player_)};
    api_->libvlc_video_set_track(player_, -1);
}

void VlcPlayer::play() {
    release_video(true);
    api_->libvlc_media_player_play(player_);
}
void VlcPlayer::pause() {
    release_video(true);
    api_->libvlc_media_player_pause(player_);
}
void VlcPlayer::stop() {
    // The input goes with the stop: no track to give back.
    held_.reset();
    api_->libvlc_media_player_stop(player_);
}
bool VlcPlayer::is_playing() const { return api_->libvlc_media_player_is_playing(player_) != 0; }
float VlcPlayer::position() const { return api_->libvlc_media_player_get_position(player_); }
void VlcPlayer::set_position(float f) {
    release_video(false);
    api_->libvlc_media_player_set_position(player_, f);
}
libvlc_state_t VlcPlayer::state() const { return api_->libvlc_media_player_get_state(player_); }
libvlc_time_t VlcPlayer::length() const { return api_->libvlc_media_player_get_length(player_); }
libvlc_time_t VlcPlayer::time() const { return api_->libvlc_media_player_get_time(player_); }
void VlcPlayer::set_time(libvlc_time_t ms) {
    release_video(false);
    api_->libvlc_media_player_set_time(player_, ms);
}
void VlcPlayer::set_volume(int percent) { api_->libvlc_audio_set_volume(player_, percent); }
int VlcPlayer::volume() const { return api_->libvlc_audio_get_volume(player_); }

void VlcPlayer::set_window(std::uintptr_t handle) {
#if defined(_WIN32)
    api_->libvlc_media_player_set_hwnd(player_, reinterpret_cast<void*>(handle));
#elif defined(__APPLE__)
    api_->libvlc_media_player_set_nsobject(player_, reinterpret_cast<void*>(handle));
#else
    api_->libvlc_media_player_set_xwindow(player_, static_cast<uint32_t>(handle));
#endif
}

}  // namespace orvane::player
