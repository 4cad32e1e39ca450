// What the playback controller shows, and the two waits it asks for: the
// narrow side of the main window that the controller talks to.
#pragma once

#include <chrono>
#include <string>

namespace orvane::player {

class PlaybackView {
public:
    // The whole window title.
    virtual void show_title(const std::string& title) = 0;
    // The position slider moved to `slider_value` (0..TIMESLIDER_MAX) by
    // playback, not by the user.
    virtual void show_position(int slider_value) = 0;
    virtual void show_repeat(bool on) = 0;
    virtual void show_volume(int percent, bool muted) = 0;
    // A paused video may be shown as a still copy while the engine holds
    // its picture; the copy goes once the engine draws again.
    virtual void hold_paused_picture() = 0;
    virtual void drop_still_if_released() = 0;
    // The refresh ticks (PlaybackController::tick) run while something
    // plays or opens.
    virtual void follow_playback(bool on) = 0;
    // One call of PlaybackController::retry_stream after `delay`; a new
    // wait or `cancel_retry_wait` replaces the one pending.
    virtual void wait_to_retry(std::chrono::milliseconds delay) = 0;
    virtual void cancel_retry_wait() = 0;

protected:
    ~PlaybackView() = default;
};

}  // namespace orvane::player
