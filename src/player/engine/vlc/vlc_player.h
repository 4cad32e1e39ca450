// The engine interface served by libVLC: one instance and its one player.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "player/engine/engine.h"
#include "player/engine/vlc/vlc_api.h"

namespace orvane::player::vlc {

class VlcPlayer final : public Engine {
public:
    // Takes the instance it plays with; throws EngineError.
    explicit VlcPlayer(std::unique_ptr<VlcInstance> instance);
    VlcPlayer(const VlcPlayer&) = delete;
    VlcPlayer& operator=(const VlcPlayer&) = delete;
    ~VlcPlayer() override;

    void on_event(EventSink sink) override;
    std::uint64_t media_serial() const override { return bridge_->serial.load(); }

    void set_location(const std::string& location) override;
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
    // Declared before the player handle: the instance goes last.
    std::unique_ptr<VlcInstance> instance_;
    ApiPtr api_;
    std::unique_ptr<Bridge> bridge_ = std::make_unique<Bridge>();
    PlayerHandle player_;
};

}  // namespace orvane::player::vlc
