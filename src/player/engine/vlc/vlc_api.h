// libVLC opened at run time: its entry points, looked up once, and the
// instance and media handles, each owned by an object that releases it.
// Only the files of this folder include it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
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
    X(libvlc_media_add_option)                    \
    X(libvlc_media_parse_with_options)            \
    X(libvlc_media_parse_stop)                    \
    X(libvlc_media_get_parsed_status)             \
    X(libvlc_media_tracks_get)                    \
    X(libvlc_media_tracks_release)                \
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
    X(libvlc_audio_set_mute)                      \
    X(libvlc_audio_get_mute)                      \
    X(libvlc_media_player_event_manager)          \
    X(libvlc_media_event_manager)                 \
    X(libvlc_event_attach)                        \
    X(libvlc_event_detach)                        \
    X(libvlc_media_player_has_vout)               \
    X(libvlc_media_player_is_seekable)            \
    X(libvlc_video_take_snapshot)                 \
    X(libvlc_video_get_track)                     \
    X(libvlc_video_set_track)                     \
    X(libvlc_log_set)                             \
    X(libvlc_log_unset)                           \
    X(libvlc_log_get_object)

#define ORVANE_VLC_MEMBER(name) decltype(&::name) name = nullptr;
    ORVANE_VLC_FUNCTIONS(ORVANE_VLC_MEMBER)
#undef ORVANE_VLC_MEMBER

private:
    platform::SharedLibrary library_;
};

using ApiPtr = std::shared_ptr<const VlcApi>;

// One handle the engine gave out, released with `Release` when the object
// goes; handles of every kind (instance, player, media) are held this way.
template <typename T, auto VlcApi::*Release>
class VlcHandle {
public:
    VlcHandle() = default;
    VlcHandle(ApiPtr api, T* raw) : api_(std::move(api)), raw_(raw) {}
    VlcHandle(VlcHandle&& other) noexcept
        : api_(std::move(other.api_)), raw_(std::exchange(other.raw_, nullptr)) {}
    VlcHandle& operator=(VlcHandle&& other) noexcept {
        if (this != &other) {
            reset();
            api_ = std::move(other.api_);
            raw_ = std::exchange(other.raw_, nullptr);
        }
        return *this;
    }
    VlcHandle(const VlcHandle&) = delete;
    VlcHandle& operator=(const VlcHandle&) = delete;
    ~VlcHandle() { reset(); }

    explicit operator bool() const { return raw_ != nullptr; }
    T* get() const { return raw_; }
    const ApiPtr& api() const { return api_; }

private:
    void reset() {
        if (raw_) ((*api_).*Release)(raw_);
        raw_ = nullptr;
    }

    ApiPtr api_;
    T* raw_ = nullptr;
};

using InstanceHandle = VlcHandle<libvlc_instance_t, &VlcApi::libvlc_release>;
using PlayerHandle = VlcHandle<libvlc_media_player_t, &VlcApi::libvlc_media_player_release>;

// A media handle, from making one or from the player (which hands out a
// reference of its own each time).
class VlcMedia : public VlcHandle<libvlc_media_t, &VlcApi::libvlc_media_release> {
public:
    using VlcHandle::VlcHandle;
    // The metadata text of `field`, or empty when it has none.
    std::string meta(libvlc_meta_t field) const;
};

class VlcInstance {
public:
    // `options` are the engine's own command-line options (such as the
    // video output to use); those written as media options (":name=value")
    // are kept for every media instead, for the settings the player takes
    // over from the instance as it is made (the hardware decoder's). The
    // plug-in folder is read from the environment (locate_engine in
    // vlc_engine.h sets it). Throws EngineMissing / EngineError.
    VlcInstance(const std::vector<std::string>& library_candidates,
                const std::vector<std::string>& options = {});

    const ApiPtr& api() const { return api_; }
    libvlc_instance_t* get() const { return instance_.get(); }
    const std::vector<std::string>& media_options() const { return media_options_; }

private:
    ApiPtr api_;
    InstanceHandle instance_;
    std::vector<std::string> media_options_;
};

}  // namespace orvane::player::vlc
