// The media engine as the player sees it: one player that opens a location,
// plays, pauses, seeks and reports what it is doing. Nothing here names the
// library behind it; src/player/engine/vlc/ holds the libVLC one, and tests
// hand the window a scripted one.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace orvane::player {

// The engine library could not be found or loaded.
struct EngineMissing : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The library loaded but the engine or its player could not be made.
struct EngineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What the player is doing.
enum class EngineState {
    idle,       // no media, or a media not started yet
    opening,
    buffering,
    playing,
    paused,
    stopped,
    ended,      // reached the end of its media
    error,      // its media could not be opened or played
};

// The metadata fields the title is made of, read from the player's media.
struct NowPlayingMeta {
    std::string now_playing;
    std::string title;
    std::string artist;

    friend bool operator==(const NowPlayingMeta&, const NowPlayingMeta&) = default;
};

// What the engine tells of its player as it happens. `media_serial` names
// the media the player held when the engine spoke (see Engine::media_serial),
// so a late word about a media already replaced can be told apart.
struct PlayerEvent {
    // `ended` may also be a stop: the receiver asks the state. `failed`:
    // the media could not be opened or played (an end follows), with the
    // engine's own words on why in `detail` when it gave any.
    enum class Kind { playing, paused, ended, meta_changed, failed };
    Kind kind;
    std::uint64_t media_serial;
    std::string detail{};
};

// The one media player. Commands' results are not examined: the player
// reports its state through the queries and the events. Used from one
// thread (the GUI's); only the event sink is called from another.
class Engine {
public:
    // Called on one of the engine's own threads, or within a command on the
    // caller's (libVLC words a stop from inside stop()): it must not call
    // back into the engine, only hand the event on (to the GUI thread).
    using EventSink = std::function<void(PlayerEvent)>;

    virtual ~Engine() = default;

    // Starts handing the player's events to `sink`; set once, before
    // anything plays.
    virtual void on_event(EventSink sink) = 0;
    // Counts the media handed to the player: each set_location makes a new
    // serial, and the events carry the serial of their media.
    virtual std::uint64_t media_serial() const = 0;

    // Replaces the player's media by one made from a path or an address.
    virtual void set_location(const std::string& location) = 0;
    // Reads ahead what playing `location` first needs (a local file's
    // headers), so that a set_location of the same location that follows
    // is quick. Called at most once, before anything plays; it may be
    // called on the thread that made the engine, which then hands the
    // engine to the GUI thread.
    virtual void prepare(const std::string& location) { (void)location; }
    // Whether set_location(location) would now read nothing of it first (a
    // stream, or a file prepare() read ahead), so that it returns at once.
    virtual bool sets_at_once(const std::string& location) const {
        (void)location;
        return false;
    }
    virtual bool has_media() const = 0;
    // The metadata of the player's media, or nothing when it has none.
    virtual std::optional<NowPlayingMeta> meta() const = 0;

    virtual void play() = 0;
    // Toggles between paused and playing; nothing without media.
    virtual void pause() = 0;
    // The media stays set.
    virtual void stop() = 0;
    virtual bool is_playing() const = 0;
    virtual EngineState state() const = 0;
    // The fraction of the media played, 0.0 to 1.0.
    virtual float position() const = 0;
    virtual void set_position(float fraction) = 0;
    // Zero when unknown (no media, a live stream, not opened yet).
    virtual std::chrono::milliseconds length() const = 0;
    // Zero without media.
    virtual std::chrono::milliseconds time() const = 0;
    virtual void set_time(std::chrono::milliseconds time) = 0;
    // In percent; the engine keeps its own level until the first call.
    virtual void set_volume(int percent) = 0;
    // The level in percent, or -1 while the engine has no audio output.
    virtual int volume() const = 0;
    // Silences the sound, or gives it back, leaving the level as it is.
    virtual void set_mute(bool muted) = 0;
    // Whether the sound is silenced; false while the engine has no audio
    // output.
    virtual bool is_muted() const = 0;

    // Draws the video into the native window (HWND, NSView, X11 id).
    virtual void set_window(std::uintptr_t native_handle) = 0;

    // A paused video may cost the engine a redraw of its picture many times
    // a second. Holding the video instead stops the decoding and drawing
    // while paused; the caller shows a still copy meanwhile (from
    // `snapshot`). The next command (play, pause, stop, seek, new media)
    // gives the video back first, and a resume or a seek refills the
    // picture from the paused time.
    virtual bool shows_video() const = 0;                     // a video output is up
    virtual bool snapshot(const std::string& png_path) = 0;   // the picture now shown
    virtual void hold_video() = 0;                            // paused, seekable media only
    virtual bool holds_video() const = 0;
};

// Makes the engine; throws EngineMissing or EngineError. The main window is
// handed one, so that a test can stand another engine in.
using EngineFactory = std::function<std::unique_ptr<Engine>()>;

}  // namespace orvane::player
