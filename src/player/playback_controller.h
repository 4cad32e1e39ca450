// The playback rules of the main window: which entry plays, what Play,
// Pause, Stop, Previous and Next do, shuffle, repeat and the volume, the
// refresh tick, the engine's events, the reopening of a dropped station
// and what the desktop is told. It talks to the engine interface, the
// playlist's rows and a narrow view (playback_view.h), and knows no window,
// so its rules are tested without one.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "player/address_player.h"
#include "player/engine/engine.h"
#include "player/now_playing.h"
#include "player/playback_view.h"
#include "player/playlist_rows.h"
#include "player/stream_retry.h"

namespace orvane::player {

class PlaybackController : public AddressPlayer {
public:
    // Shuffle draws from `seed`; the program seeds it afresh on each run.
    PlaybackController(Engine& engine, PlaylistRows& rows, PlaybackView& view,
                       std::uint32_t seed = std::random_device{}());

    // ---- intake -----------------------------------------------------------
    // One path, or many within one intake's limits (playlist_intake.h).
    void add_to_playlist(const std::string& path);
    void take_in(const std::vector<std::string>& paths, bool skip_missing);
    // What the user brought in at once (chosen files, a folder, a drop):
    // taken in, in order, and the first row it added plays.
    void take_in_and_play(const std::vector<std::string>& paths);
    // The playlist becomes the paths that exist (nothing changes for an
    // empty list) and the first plays.
    void replace_playlist(const std::vector<std::string>& paths);

    // ---- playback -----------------------------------------------------------
    // The one road by which an entry starts; a row out of range does nothing.
    void play_index(long index);
    void play_address(const std::string& address) override;
    void play();
    void pause();
    void stop();
    // Pause while playing, else Play.
    void play_or_pause();
    void previous();
    void next();
    void set_shuffle(bool on) { shuffle_ = on; }
    void toggle_repeat();
    // The position as a fraction of the length (the user moved the slider).
    void seek_to_fraction(float fraction);
    // Five seconds on or back (not before the start), for media whose
    // length is known.
    void seek_forward();
    void seek_back();
    // 0..100; a new level leaves the sound silenced if it was.
    void set_volume(int percent);
    // Silences the sound or gives it back; the level stays.
    void toggle_mute();

    // ---- what drives it -----------------------------------------------------
    // A refresh tick, while the view follows playback.
    void tick();
    // What the engine reported, on the thread the controller lives on.
    void on_engine_event(const PlayerEvent& event);
    // The wait the view was asked for is over.
    void retry_stream();
    // A desktop command other than raising the window.
    void media_command(const MediaCommand& command);

    // ---- the desktop ----------------------------------------------------------
    // What plays now, as the desktop is told of it.
    NowPlaying now_playing() const;
    // Told after every change; none while null.
    void set_listener(NowPlayingListener* listener);
    // Tells the listener; cheap when nothing changed.
    void publish();

    long current_index() const { return current_index_; }
    bool shuffle() const { return shuffle_; }
    bool repeat() const { return repeat_; }
    bool muted() const { return muted_; }
    int volume() const { return volume_; }
    PlaylistRows& rows() { return rows_; }
    // The title last made from the media's metadata.
    const std::string& meta_title() const { return meta_title_; }

private:
    // The entry playing ended or failed for good: a dropped station is
    // opened again after a wait, anything else goes on by the end rule.
    void entry_ended();
    void cancel_stream_retry();
    void show_title(std::string title);
    long random_index(long count);

    Engine& engine_;
    PlaylistRows& rows_;
    PlaybackView& view_;
    NowPlayingListener* listener_ = nullptr;

    long current_index_ = -1;
    bool shuffle_ = false;
    bool repeat_ = false;
    bool muted_ = false;
    // As the volume slider starts.
    int volume_ = 70;
    // The location play_index handed to the engine last.
    std::string playing_location_;
    // The window title as last shown.
    std::string title_;
    std::string meta_title_;
    // The media's metadata may have changed since the title was last made
    // from it (a new entry, or the engine said so): the next tick while
    // playing reads it.
    bool meta_stale_ = false;
    // The status the desktop was told last.
    PlaybackStatus published_status_ = PlaybackStatus::stopped;
    // The tries of a dropped station, and what ended the last one (the
    // engine's words).
    StreamRetry stream_retry_;
    std::string retry_reason_;
    std::mt19937 rng_;
};

}  // namespace orvane::player
