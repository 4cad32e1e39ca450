// The media engine: libVLC opened at run time, every handle it gives out
// owned by an object that releases it.
#pragma once

#include <memory>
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
    X(libvlc_audio_get_volume)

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
    // Throws EngineMissing / EngineError.
    VlcInstance(const std::vector<std::string>& library_candidates,
                const std::optional<std::string>& plugin_dir);
    VlcInstance(const VlcInstance&) = delete;
    VlcInstance& operator=(const VlcInstance&) = delete;
    ~VlcInstance();

    const ApiPtr& api() const { return api_; }
    libvlc_instance_t* get() const { return instance_; }

private:
    ApiPtr api_;
    libvlc_instance_t* instance_ = nullptr;
};

// The one media player. Commands' results are not examined, as the player
// reports its state through the queries.
class VlcPlayer {
public:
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

private:
    ApiPtr api_;
    const VlcInstance& instance_;
    libvlc_media_player_t* player_ = nullptr;
};

}  // namespace orvane::player
