// An engine that plays nothing: the test scripts what each location does
// (its length, metadata, whether it ends at once) and moves time itself,
// while the engine answers the window's queries, keeps a log of its calls
// and reports its events from a thread of its own through the window's
// sink, as the real engine does.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "player/engine/engine.h"

namespace orvane::player {

// States by name in test messages.
inline std::ostream& operator<<(std::ostream& out, EngineState state) {
    constexpr const char* names[] = {"idle",   "opening", "buffering", "playing",
                                     "paused", "stopped", "ended",     "error"};
    return out << names[static_cast<int>(state)];
}

}  // namespace orvane::player

namespace orvane::test {

class ScriptedEngine final : public orvane::player::Engine {
public:
    using State = orvane::player::EngineState;
    using Kind = orvane::player::PlayerEvent::Kind;

    // What a location plays as.
    struct Media {
        std::chrono::milliseconds length{60000};  // zero: a live stream
        orvane::player::NowPlayingMeta meta;
        // Reaches its end as soon as it starts (a file the engine cannot
        // decode: it announces the end at once).
        bool ends_at_once = false;
        // Cannot be opened: as it starts, the engine says it failed, with
        // this as its words on why (may be empty), and then that it ended.
        std::optional<std::string> failure;
    };

    ScriptedEngine();
    ~ScriptedEngine() override;

    // ---- the script -----------------------------------------------------
    // How `location` plays from its next set_location on; others play as a
    // default Media.
    void script(const std::string& location, Media media);
    // The media reached its end: the ended state and the word of it.
    void finish();
    // The media failed while it played: the word of it, then the end.
    void fail(const std::string& detail);
    // Playback has reached `time` (the position follows from the length).
    void advance_to(std::chrono::milliseconds time);
    // The media's metadata changed, as a stream's title does.
    void change_meta(orvane::player::NowPlayingMeta meta);
    // Sends an event as the engine's thread would, with any serial (a late
    // word about a media replaced since).
    void send(Kind kind, std::uint64_t serial, std::string detail = {});
    // Waits until every event sent so far has been handed to the sink.
    void drain();

    // Every call made, in order: "play", "pause", "stop",
    // "set_location <location>", "set_time <ms>", "set_position <fraction>",
    // "set_volume <percent>", "set_mute <0|1>", "set_window".
    std::vector<std::string> calls() const;
    int count(const std::string& call) const;
    void clear_calls();
    std::string location() const { return location_; }

    // ---- the engine -----------------------------------------------------
    void on_event(EventSink sink) override;
    std::uint64_t media_serial() const override { return serial_; }
    void set_location(const std::string& location) override;
    // Reads nothing of a location before playing it.
    bool sets_at_once(const std::string&) const override { return true; }
    bool has_media() const override { return has_media_; }
    std::optional<orvane::player::NowPlayingMeta> meta() const override;
    void play() override;
    void pause() override;
    void stop() override;
    bool is_playing() const override { return state_ == State::playing; }
    State state() const override { return state_; }
    float position() const override;
    void set_position(float fraction) override;
    std::chrono::milliseconds length() const override;
    std::chrono::milliseconds time() const override { return time_; }
    void set_time(std::chrono::milliseconds time) override;
    void set_volume(int percent) override;
    int volume() const override { return volume_; }
    void set_mute(bool muted) override;
    bool is_muted() const override { return muted_; }
    void set_window(std::uintptr_t native_handle) override;
    bool shows_video() const override { return false; }
    bool snapshot(const std::string&) override { return false; }
    void hold_video() override {}
    bool holds_video() const override { return false; }

private:
    void log(std::string call);
    void deliver();

    std::map<std::string, Media> scripts_;
    Media media_;
    std::string location_;
    bool has_media_ = false;
    State state_ = State::idle;
    std::chrono::milliseconds time_{0};
    int volume_ = -1;
    bool muted_ = false;
    std::uint64_t serial_ = 0;
    std::vector<std::string> calls_;

    // The event thread: events queue here and reach the sink in order.
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::deque<orvane::player::PlayerEvent> queue_;
    bool stopping_ = false;
    EventSink sink_;
    std::thread thread_;
};

// A factory for the window that makes a ScriptedEngine and, when `made` is
// given, leaves a pointer to it there (valid while the window lives).
orvane::player::EngineFactory scripted_engine(ScriptedEngine** made = nullptr);

}  // namespace orvane::test
