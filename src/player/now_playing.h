// What the player tells the desktop about what it plays, and what the
// desktop's media controls may ask of it. The window publishes a NowPlaying
// whenever something may have changed and runs the MediaCommands it is
// handed; each system's controls (MPRIS on Linux, the media transport
// controls on Windows, the now-playing centre on macOS) and the hold on the
// screen saver and sleep are written against this one interface, so the
// window never knows which of them exist.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace orvane::player {

enum class PlaybackStatus { stopped, playing, paused };

struct NowPlaying {
    PlaybackStatus status = PlaybackStatus::stopped;
    // Names the media the player holds; a new one for each media started,
    // 0 while it holds none.
    std::uint64_t track = 0;
    // What the window title shows after the dash: the entry's name, then
    // the media's metadata text.
    std::string title;
    // The entry's location as it was added (a local path or an address).
    std::string location;
    std::chrono::milliseconds length{0};    // zero: not known (a live stream)
    std::chrono::milliseconds position{0};  // when published
    int volume = 70;                        // the volume slider, 0..100
    bool video = false;                     // a picture is being shown
    bool can_play = false;                  // a media is set, or the playlist has rows
    bool can_go_next = false;
    bool can_go_previous = false;
    bool can_seek = false;                  // the length is known

    friend bool operator==(const NowPlaying&, const NowPlaying&) = default;
};

// What the controls ask for. Times are the media's own (from its start).
struct MediaCommand {
    enum class Kind {
        play,
        pause,       // pauses only what plays
        play_pause,
        stop,
        next,
        previous,
        seek_by,     // `time` on (or back, negative) from where it plays
        seek_to,     // to `time`, only while `track` is the one playing
        set_volume,  // `volume`, 0..100
        raise,       // bring the window to the front
    };
    Kind kind = Kind::play;
    std::chrono::milliseconds time{0};
    std::uint64_t track = 0;
    int volume = 0;

    friend bool operator==(const MediaCommand&, const MediaCommand&) = default;
};

// Hands a command to the window. Safe to call from any thread; the window
// runs it later on its own.
using MediaCommandSink = std::function<void(const MediaCommand&)>;
// The playing media's time now. Called on the GUI thread only.
using PositionSource = std::function<std::chrono::milliseconds()>;

// One system's media controls, or the hold on the screen saver and sleep.
// Told of each NowPlaying on the GUI thread; it works out itself what
// changed (a NowPlaying may be published again unchanged).
class NowPlayingListener {
public:
    virtual ~NowPlayingListener() = default;
    virtual void publish(const NowPlaying& now) = 0;
};

// What playback holds off: a video that plays keeps the screen on (and so
// the system awake), audio alone only keeps the system awake, and a player
// that is paused or stopped holds nothing.
enum class PowerHold { none, system, screen };
PowerHold power_hold_for(const NowPlaying& now);

// What a seek of the controls asks the engine for, or a negative time where
// it does nothing. A seek by `offset` stays within 0 and the length (the
// MPRIS rule beyond the end is to go to the next entry: `past_end` says
// so); a seek to `time` applies only to the playing track and only within
// the media.
struct SeekTarget {
    std::chrono::milliseconds time{-1};
    bool past_end = false;
};
SeekTarget seek_target(const NowPlaying& now, const MediaCommand& command);

}  // namespace orvane::player
