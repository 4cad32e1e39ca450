// The media engine: libVLC opened at run time, every handle it gives out
// owned by an object that releases it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <vlc/vlc.h>

#include "platform/platform.h"

namespace orvane::player {

// The engine library could not be found or loaded.
struct EngineMissing : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The library loaded but the instance or the player could not be made.
struct EngineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The engine's entry points, looked up once in the loaded library.
class VlcApi {
public:
    // Tries each candidate in order; throws EngineMissing when none loads
    // or a needed entry point is absent.
    static std::shared_ptr<const VlcApi> load(const std::vector<std::string>& candidates);

#define ORVANE_VLC_FUNCTIONS(X)                   \
    X(libvlc_new)                                 \
    X(libvlc_release)                             \
    X(libvlc_errmsg)                              \
    X(libvlc_free)                                \
    X(libvlc_media_new_path)                      \
    X(libvlc_media_new_location)                  \
    X(libvlc_media_release)                       \
    X(libvlc_media_get_meta)                      \
    X(libvlc_media_player_new)                    \
    X(libvlc_media_player_release)                \
    X(libvlc_media_player_set_media)              \
    X(libvlc_media_player_get_media)              \
    X(libvlc_media_player_play)                   \
    X(libvlc_media_player_pause)                  \
    X(libvlc_media_player_stop)                   \
    X(libvlc_media_player_is_playing)             \
    X(libvlc_media_player_get_position)           \
    X(libvlc_media_player_set_position)           \
    X(libvlc_media_player_get_state)              \
    X(libvlc_media_player_get_length)             \
    X(libvlc_media_player_get_time)               \
    X(libvlc_media_player_set_time)               \
    X(libvlc_media_player_set_xwindow)            \
    X(libvlc_media_player_set_hwnd)               \
    X(libvlc_media_player_set_nsobject)           \
    X(libvlc_audio_set_volume)                    \
    X(libvlc_audio_get_volume)                    \
    X(libvlc_media_player_event_manager)          \
    X(libvlc_media_event_manager)                 \
    X(libvlc_event_attach)                        \
    X(libvlc_event_detach)                        \
    X(libvlc_media_player_has_vout)               \
    X(libvlc_media_player_is_seekable)            \
    X(libvlc_video_take_snapshot)                 \
    X(libvlc_video_get_track)                     \
    X(libvlc_video_set_track)

#define ORVANE_VLC_MEMBER(name) decltype(&::name) name = nullptr;
    ORVANE_VLC_FUNCTIONS(ORVANE_VLC_MEMBER)
#undef ORVANE_VLC_MEMBER

private:
    platform::SharedLibrary library_;
};

using ApiPtr = std::shared_ptr<const VlcApi>;

// A media handle that the engine gave us (from making one, or from the
// player); released when the object goes.
class VlcMedia {
public:
    VlcMedia(ApiPtr api, libvlc_media_t* media) : api_(std::move(api)), media_(media) {}
    VlcMedia(const VlcMedia&) = delete;
    VlcMedia& operator=(const VlcMedia&) = delete;
    ~VlcMedia() {
        if (media_) api_->libvlc_media_release(media_);
    }
    explicit operator bool() const { return media_ != nullptr; }
    libvlc_media_t* get() const { return media_; }
    // The metadata text of `field`, or empty when it has none.
    std::string meta(libvlc_meta_t field) const;

private:
    ApiPtr api_;
    libvlc_media_t* media_;
};

// The metadata fields the title is made of, read from one media handle.
struct NowPlayingMeta {
    std::string now_playing;
    std::string title;
    std::string artist;
};

class VlcInstance {
public:
    // `options` are the engine's own command-line options (such as the
    // video output to use). Throws EngineMissing / EngineError.
    VlcInstance(const std::vector<std::string>& library_candidates,
                const std::optional<std::string>& plugin_dir,
                const std::vector<std::string>& options = {});
    VlcInstance(const VlcInstance&) = delete;
    VlcInstance& operator=(const VlcInstance&) = delete;
    ~VlcInstance();

    const ApiPtr& api() const { return api_; }
    libvlc_instance_t* get() const { return instance_; }

private:
    ApiPtr api_;
    libvlc_instance_t* instance_ = nullptr;
};

// What the engine tells of its player as it happens. `media_serial`
// names the media the player held when the engine spoke (see
// VlcPlayer::media_serial), so a late word about a media already replaced
// can be told apart.
struct PlayerEvent {
    // `ended` may also be a stop: the receiver asks the state.
    enum class Kind { playing, paused, ended, meta_changed };
    Kind kind;
    std::uint64_t media_serial;
};

// The one media player. Commands' results are not examined, as the player
// reports its state through the queries.
class VlcPlayer {
public:
    // Called on one of the engine's own threads: it must not call back into
    // the engine, only hand the event on (to the GUI thread).
    using EventSink = std::function<void(PlayerEvent)>;

    explicit VlcPlayer(const VlcInstance& instance);  // throws EngineError
    VlcPlayer(const VlcPlayer&) = delete;
    VlcPlayer& operator=(const VlcPlayer&) = delete;
    ~VlcPlayer();

    // Replaces the player's media by one made from a path or an address.
    void set_location(const std::string& location);
    bool has_media() const;
    // The metadata of the player's media, or nothing when it has none.
    std::optional<NowPlayingMeta> meta() const;

    void play();
    void pause();
    void stop();
    bool is_playing() const;
    float position() const;
    void set_position(float fraction);
    libvlc_state_t state() const;
    libvlc_time_t length() const;
    libvlc_time_t time() const;
    void set_time(libvlc_time_t ms);
    void set_volume(int percent);
    int volume() const;

    void set_window(std::uintptr_t native_handle);

    // A paused video costs the engine a redraw of its picture about 13
    // times a second (its output thread has no way to stop that). Holding
    // the video instead drops the video track while paused, so nothing is
    // decoded or drawn; the caller shows a still copy meanwhile (from
    // `snapshot`). The next command (play, pause, stop, seek, new media)
    // gives the track back first, and a resume or a seek refills the
    // picture from the paused time.
    bool shows_video() const;                        // a video output is up
    bool snapshot(const std::string& png_path);      // the picture now shown, at its own size
    void hold_video();                               // paused, seekable media only
    bool holds_video() const { return held_.has_value(); }

    // Starts handing the player's events to `sink`; set once, before
    // anything plays.
    void on_event(EventSink sink);
    // Counts the media handed to the player: each set_location makes a new
    // serial.
    std::uint64_t media_serial() const { return bridge_->serial.load(); }

private:
    // What the engine's callbacks reach. It outlives the player (the
    // destructor silences it before releasing), and the lock keeps a
    // callback from running into a sink that is being torn down.
    struct Bridge {
        std::mutex lock;
        EventSink sink;
        std::atomic<std::uint64_t> serial{0};
        void send(PlayerEvent::Kind kind);
    };
    static void on_engine_event(const libvlc_event_t* event, void* bridge);
    // Gives a held video track back; `resume_at_held_time` refills the
    // picture from where it was paused (for resuming, not for a seek).
    void release_video(bool resume_at_held_time);

    struct HeldVideo {
        int track;
        libvlc_time_t time;
    };
    std::optional<HeldVideo> held_;
    ApiPtr api_;
    const VlcInstance& instance_;
    std::unique_ptr<Bridge> bridge_ = std::make_unique<Bridge>();
    libvlc_media_player_t* player_ = nullptr;
};

}  // namespace orvane::player
