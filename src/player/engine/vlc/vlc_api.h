// libVLC opened at run time: its entry points, looked up once, and the
// instance and media handles, each owned by an object that releases it.
// Only the files of this folder include it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <vlc/vlc.h>

#include "platform/platform.h"

namespace orvane::player::vlc {

// The engine's entry points, looked up once in the loaded library.
class VlcApi {
public:
    // Tries each candidate in order; throws EngineMissing when none loads
    // or a needed entry point is absent.
    static std::shared_ptr<const VlcApi> load(const std::vector<std::string>& candidates);

// Every libVLC call the program makes. The Windows stand-in engine of the
// tests exports the same list (tests/windows/test_program.py reads it here).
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

}  // namespace orvane::player::vlc
