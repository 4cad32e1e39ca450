// The main window's side of the playback controller: the view it shows
// results on (the title, the position and volume, the repeat button, the
// paused still) and the two timers it asks for, and the controls' input
// handed to it (the sliders, a playlist row activated, the timers' ticks).
#pragma once

#include <chrono>
#include <string>

#include <wx/timer.h>

#include "player/engine/engine.h"
#include "player/gui/paused_still.h"
#include "player/playback_view.h"

class wxButton;
class wxFrame;
class wxPanel;
class wxSlider;
class wxStaticText;
class TalvikPlaylist;

namespace orvane::player {
class PlaybackController;
}

namespace orvane::player::gui {

// The controls the screen shows on and reads from.
struct PlaybackControls {
    wxPanel* video = nullptr;
    wxSlider* position = nullptr;
    wxSlider* volume = nullptr;
    wxStaticText* volume_label = nullptr;
    wxButton* repeat = nullptr;
    TalvikPlaylist* playlist = nullptr;
};

class PlaybackScreen final : public PlaybackView {
public:
    PlaybackScreen(wxFrame& frame, const PlaybackControls& controls, Engine& engine);
    ~PlaybackScreen();

    // Hands the controls' input and the timers' ticks to `controller`.
    void drive(PlaybackController& controller);
    // The position slider's spoken time, from what the slider shows.
    void describe_position();
    bool following() const { return refresh_timer_.IsRunning(); }

    void show_title(const std::string& title) override;
    void show_position(int slider_value) override;
    void show_repeat(bool on) override;
    void show_volume(int percent, bool muted) override;
    void hold_paused_picture() override { still_.hold(); }
    void drop_still_if_released() override { still_.drop_if_released(); }
    void follow_playback(bool on) override;
    void wait_to_retry(std::chrono::milliseconds delay) override;
    void cancel_retry_wait() override { retry_timer_.Stop(); }

private:
    wxFrame& frame_;
    PlaybackControls controls_;
    Engine& engine_;
    PausedStill still_;
    // The refresh timer runs only while something plays or opens: the
    // engine's word that playback (re)started starts it, and a tick that
    // finds nothing left to follow stops it.
    wxTimer refresh_timer_;
    // The wait before a dropped station's next try.
    wxTimer retry_timer_;
    // The position slider's spoken text was last made from this.
    std::string position_said_;
};

}  // namespace orvane::player::gui
