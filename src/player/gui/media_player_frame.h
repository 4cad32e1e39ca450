// The main window: it owns the engine, the controls, and the collaborators
// that hold what the window does; its own members only build the window,
// turn input into their calls, and raise it. Its files:
//   media_player_frame.cpp   construction and layout
//   command_bindings.cpp     each command's handler; menu bar, buttons and
//                            keyboard made from player/command_table.h; the
//                            desktop's media commands
//   control_descriptions.cpp accessible names and tooltips of the controls
//   video_binding.cpp        the engine's picture bound to the video panel
//   handoff_entries.cpp      the command line and a second launch's files
// and what they hand over to:
//   player/playback_controller.h  the playback rules (core), shown through
//                                 playback_screen.h
//   player/launch_intake.h        launches' paths into the playlist (core)
//   full_screen.h, media_choosers.h, drop_target.h
//   radio/gui/station_directory.h, online/gui/update_flow.h,
//   online/gui/server_notices.h   the other subsystems' dialogs and jobs
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <wx/frame.h>

#include "app/gui/post_to_window.h"
#include "app/service/job_runner.h"
#include "app/service/loopback_socket.h"
#include "online/gui/update_flow.h"
#include "online/service/fetch_limits.h"
#include "player/engine/engine.h"
#include "player/gui/full_screen.h"
#include "player/gui/media_choosers.h"
#include "player/gui/playback_screen.h"
#include "player/gui/program_engine.h"
#include "player/launch_intake.h"
#include "player/now_playing.h"
#include "player/playback_controller.h"
#include "radio/gui/station_directory.h"

class wxAnyButton;
class wxButton;
class wxToggleButton;
class wxSlider;
class wxStaticText;
class wxPanel;
class wxSizer;
class wxBoxSizer;
class wxKeyEvent;
class TalvikPlaylist;

namespace orvane::player {
enum class Command;
}

class MediaPlayerFrame : public wxFrame {
public:
    // Builds the window, hidden, keeping what the command line names
    // (`args_absolute`, computed once at start-up) for LoadCommandLine, and
    // plays through the engine that `make_engine` makes (once, for the
    // window's life). Ends the process with status 1 when the engine cannot
    // be created (after the user dismisses the box). Every fetch of the
    // server's resources it starts (update check and download, station
    // directory, notices) runs under the limits `limits_for` gives. Its
    // instance listener serves `claimed_port` when the launch claimed the
    // instance port already, else binds it itself; it stops, as every job
    // the window started, when the window goes.
    explicit MediaPlayerFrame(
        std::vector<std::string> args_absolute = {},
        const orvane::player::EngineFactory& make_engine = orvane::player::program_engine(),
        orvane::online::FetchLimitsFor limits_for = orvane::online::fetch_limits,
        std::optional<orvane::app::LoopbackSocket> claimed_port = std::nullopt);
    ~MediaPlayerFrame() override;

    // Takes in the command line's paths and plays the first entry. Start-up
    // calls it just before showing the window when it loads at once (below),
    // else right after, so that a folder walk never keeps the window away;
    // either way the engine opens the media while the window maps. Runs
    // once; later calls do nothing.
    void LoadCommandLine();
    // Whether LoadCommandLine would read nothing first: no folder to walk,
    // no list to read, and the first file's headers read ahead by the
    // engine.
    bool CommandLineLoadsAtOnce() const;
    // A second launch's paths, known to be a launch on its own: the
    // playlist becomes the paths that exist, the first plays, and the
    // window is restored, raised and flagged.
    void HandleExternalFiles(const std::vector<std::string>& paths);
    // Runs one of the user's commands as its menu entry, button or shortcut
    // does.
    void RunCommand(orvane::player::Command command);
    // A command of the desktop's media controls, on the GUI thread.
    void OnMediaCommand(const orvane::player::MediaCommand& command);

    // Background tasks never touch the window: they post a call that runs on
    // the GUI thread with the window (post_to_window.h). Safe to call from
    // any thread.
    orvane::gui::WindowPoster<MediaPlayerFrame> poster() const { return frame_poster; }

    // The collaborators, and the controls, as the tests reach them.
    orvane::player::PlaybackController& playback() { return *playback_; }
    orvane::online::gui::UpdateFlow& updates() { return *updates_; }
    orvane::radio::gui::StationDirectory& stations() { return *stations_; }
    const orvane::player::gui::FullScreen& full_screen() const { return *full_screen_; }
    bool is_timer_running() const { return screen_->following(); }
    orvane::player::Engine& get_player() { return *player; }
    TalvikPlaylist* get_playlist() const { return playlist; }
    wxPanel* get_video_panel() const { return video_panel; }
    wxSlider* get_timeslider() const { return timeslider; }
    wxSlider* get_vol_slider() const { return vol_slider; }
    wxStaticText* get_vol_label() const { return vol_label; }
    wxToggleButton* get_shuffle_btn() const { return shuffle_btn; }
    wxButton* get_repeat_btn() const { return repeat_btn; }

private:
    void InitUI();
    // The volume text and slider go on the button row when `bar_width`
    // holds the row with them, else on a line of their own below it.
    void PlaceVolume(int bar_width);
    // Sizes measured on the labels' texts in the current font (the
    // buttons, the volume text) and the window's smallest size made from
    // them; again whenever the scale changes.
    void SizeToTexts();
    // Gives the frame the least size that holds the panel at least_panel.
    void ApplyLeastSize();
    // The least height of the video area in the smallest window, in
    // logical pixels.
    static constexpr int kMinVideoHeight = 150;
    void AddVolume(wxSizer* row);
    // A transport button of `command`, `width` logical pixels wide (or as
    // wide as its label needs, SizeToTexts), bound to it.
    wxButton* CommandButton(wxWindow* parent, orvane::player::Command command, int width);
    wxToggleButton* CommandToggle(wxWindow* parent, orvane::player::Command command, int width);
    void CreateMenuBar();
    void OnKeyDown(wxKeyEvent& event);
    // The names and tooltips screen readers and the pointer find on the
    // controls.
    void DescribeControls();
    void BindVideoOutput();
    void StartInstanceServer();
    void BringToFront();

    // Engine (constructor step 2); created once, kept for the window's life.
    std::unique_ptr<orvane::player::Engine> player;
    // The limits of the fetches the window starts.
    orvane::online::FetchLimitsFor fetch_limits_for;
    std::vector<std::string> command_line;
    // When the window was made: the arrival of its own launch.
    std::chrono::steady_clock::time_point made_at = std::chrono::steady_clock::now();
    std::optional<orvane::app::LoopbackSocket> claimed_port;

    wxPanel* video_panel = nullptr;
    wxSlider* timeslider = nullptr;
    wxButton* prev_btn = nullptr;
    wxButton* play_btn = nullptr;
    wxButton* pause_btn = nullptr;
    wxButton* stop_btn = nullptr;
    wxButton* next_btn = nullptr;
    wxToggleButton* shuffle_btn = nullptr;
    wxButton* repeat_btn = nullptr;
    wxSlider* vol_slider = nullptr;
    wxStaticText* vol_label = nullptr;
    TalvikPlaylist* playlist = nullptr;
    // What full screen hides: the control bar and the playlist column.
    wxPanel* root_panel = nullptr;
    wxPanel* ctrl_panel = nullptr;
    wxBoxSizer* left_sizer = nullptr;
    wxBoxSizer* main_sizer = nullptr;
    wxBoxSizer* side_column = nullptr;
    // The control bar's sizer, its button row and the volume's own line.
    wxBoxSizer* ctrl_sizer = nullptr;
    wxBoxSizer* btn_sizer = nullptr;
    wxBoxSizer* vol_row = nullptr;
    // The root panel's least size, and what the frame adds around it, as
    // last measured.
    wxSize least_panel;
    wxSize least_frame_extra = wxDefaultSize;
    // The transport buttons and the width each is given, in logical pixels.
    std::vector<std::pair<wxAnyButton*, int>> button_widths;

    // Made once on the GUI thread; background tasks get copies.
    orvane::gui::WindowPoster<MediaPlayerFrame> frame_poster;
    // The background jobs this window started, each asked to stop when the
    // window goes.
    orvane::app::JobCancels jobs;

    // Made once the controls are; gone before them, in this order's reverse.
    std::unique_ptr<orvane::player::gui::PlaybackScreen> screen_;
    std::unique_ptr<orvane::player::PlaybackController> playback_;
    std::unique_ptr<orvane::player::LaunchIntake> launches_;
    std::unique_ptr<orvane::player::gui::FullScreen> full_screen_;
    orvane::player::gui::MediaChoosers choosers_;
    std::unique_ptr<orvane::radio::gui::StationDirectory> stations_;
    std::unique_ptr<orvane::online::gui::UpdateFlow> updates_;
    // The desktop's media controls and the hold on the screen saver and
    // sleep; made after the engine, gone before it.
    std::unique_ptr<orvane::player::NowPlayingListener> desktop;
};
