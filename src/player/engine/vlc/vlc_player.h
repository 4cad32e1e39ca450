// The engine interface served by libVLC: one instance and its one player.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "player/engine/engine.h"
#include "player/engine/vlc/vlc_api.h"
#include "player/engine/vlc/vlc_engine.h"

namespace orvane::player::vlc {

class VlcPlayer final : public Engine {
public:
    // Takes the instance it plays with; throws EngineError.
    explicit VlcPlayer(std::unique_ptr<VlcInstance> instance, HeaderWaits waits = {});
    VlcPlayer(const VlcPlayer&) = delete;
    VlcPlayer& operator=(const VlcPlayer&) = delete;
    ~VlcPlayer() override;

    void on_event(EventSink sink) override;
    std::uint64_t media_serial() const override { return bridge_->serial.load(); }

    void set_location(const std::string& location) override;
    void prepare(const std::string& location) override;
    bool sets_at_once(const std::string& location) const override;
    bool has_media() const override;
    std::optional<NowPlayingMeta> meta() const override;

    void play() override;
    void pause() override;
    void stop() override;
    bool is_playing() const override;
    EngineState state() const override;
    float position() const override;
    void set_position(float fraction) override;
    std::chrono::milliseconds length() const override;
    std::chrono::milliseconds time() const override;
    void set_time(std::chrono::milliseconds time) override;
    void set_volume(int percent) override;
    int volume() const override;
    void set_mute(bool muted) override;
    bool is_muted() const override;

    void set_window(std::uintptr_t native_handle) override;

    // Holding drops the video track while paused, so nothing is decoded or
    // drawn; the track comes back with the next command.
    bool shows_video() const override;
    bool snapshot(const std::string& png_path) override;
    void hold_video() override;
    bool holds_video() const override { return held_.has_value(); }

private:
    // What the engine's callbacks reach. It outlives the engine (the
    // destructor silences it before releasing), and the lock keeps a
    // callback from running into a sink that is being torn down.
    struct Bridge {
        std::mutex lock;
        EventSink sink;
        std::atomic<std::uint64_t> serial{0};
        // The engine's error messages since the media was set, by the
        // parts that open it, and those of the input itself (kept apart:
        // they only say that it failed).
        std::vector<std::string> errors;
        std::vector<std::string> input_errors;
        decltype(&::libvlc_log_get_object) get_object = nullptr;
        // The media whose headers are being read, and whether the engine
        // has said it is done with them.
        libvlc_media_t* parsing = nullptr;
        bool parsed = false;
        std::condition_variable parsed_changed;
        void send(PlayerEvent::Kind kind, std::string detail = {});
        void note_error(const char* object_type, std::string text);
        // Why the media failed, in the engine's words; empty if unknown.
        std::string failure();
    };
    static void on_engine_event(const libvlc_event_t* event, void* bridge);
    static void on_engine_log(void* bridge, int level, const libvlc_log_t* context,
                              const char* format, va_list args);
    VlcMedia new_media(const std::string& location) const;
    // Reads a local file's headers, waiting at most `wait`, and sizes the
    // video decoder for its picture (player/decoder_threads.h); false when
    // they could not be read in time.
    bool fit_decoder(libvlc_media_t* media, std::chrono::milliseconds wait);
    // Gives a held video track back; `resume_at_held_time` refills the
    // picture from where it was paused (for resuming, not for a seek).
    void release_video(bool resume_at_held_time);

    struct HeldVideo {
        int track;
        libvlc_time_t time;
    };
    std::optional<HeldVideo> held_;
    HeaderWaits waits_;
    // Declared before the instance, so it goes after it: releasing the instance
    // waits for the engine's threads, and until then a media's header read
    // that was given up on may still be winding down and speak to it.
    std::unique_ptr<Bridge> bridge_ = std::make_unique<Bridge>();
    // Declared before the player handle: the instance goes after the player.
    std::unique_ptr<VlcInstance> instance_;
    ApiPtr api_;
    PlayerHandle player_;
    // The media prepare() made, kept for the set_location that follows.
    struct Prepared {
        std::string location;
        VlcMedia media;
    };
    std::optional<Prepared> prepared_;
};

}  // namespace orvane::player::vlc
