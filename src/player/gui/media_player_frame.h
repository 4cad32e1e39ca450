// The main window: owner of the engine, the playlist, the transport controls,
// the refresh timer and the background services its constructor starts.
// Its operations are spread over files named after what they do:
//   media_player_frame.cpp   construction and layout
//   playback.cpp             intake of paths and play_index
//   transport.cpp            buttons, sliders and the refresh timer
//   command_bindings.cpp     each command's handler; menu bar, buttons and
//                            keyboard made from player/command_table.h
//   menu_commands.cpp        open dialogs, Exit, file association notice
//   view_commands.cpp        full screen and mute
//   drop_target.cpp          files and addresses dropped onto the window
//   control_descriptions.cpp accessible names and tooltips of the controls
//   video_binding.cpp        the engine's picture bound to the video panel
//   paused_still.cpp         the still picture shown while paused
//   subsystem_entries.cpp    the other subsystems: hand-off, stations,
//                            updates, notices (what they show lives in
//                            their own gui/ folders, their jobs in service/)
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <memory>
#include <random>
#include <stop_token>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/timer.h>

#include "app/gui/post_to_window.h"
#include "app/launch_gathering.h"
#include "app/service/job_runner.h"
#include "app/service/loopback_socket.h"
#include "online/service/fetch_limits.h"
#include "player/engine/engine.h"
#include "player/gui/player_ports.h"
#include "player/gui/program_engine.h"
#include "player/now_playing.h"
#include "player/stream_retry.h"

class wxButton;
class wxToggleButton;
class wxSlider;
class wxStaticText;
class wxPanel;
class wxSizer;
class wxBoxSizer;
class wxProgressDialog;
class wxKeyEvent;
class TalvikPlaylist;

namespace orvane {
class IntakeBudget;
}
namespace orvane::player {
enum class Command;
}
namespace orvane::radio {
struct Station;
}
namespace orvane::online {
struct PendingInstaller;
struct UpdateCheckJob;
}

class MediaPlayerFrame : public wxFrame,
                         public orvane::player::gui::AddressPlayer,
                         public orvane::player::gui::UpdateSteps {
public:
    // Builds the window, hidden, keeping what the command line names
    // (`args_absolute`, computed once at start-up) for LoadCommandLine, and
    // plays through the engine that `make_engine` makes (once, for the
    // window's life). Ends the process with status 1 when the engine cannot
    // be created (after the user dismisses the box). Every fetch of the
    // server's resources it starts (update check and download, station
    // directory, notices) runs under the limits `limits_for` gives. Its
    // instance listener serves `claimed_port` when the launch claimed the
    // instance port already, else binds it itself.
    explicit MediaPlayerFrame(
        std::vector<std::string> args_absolute = {},
        const orvane::player::EngineFactory& make_engine = orvane::player::program_engine(),
        orvane::online::FetchLimitsFor limits_for = orvane::online::fetch_limits,
        std::optional<orvane::app::LoopbackSocket> claimed_port = std::nullopt);
    ~MediaPlayerFrame() override;

    // ---- intake and playback ---------------------------------------------
    void add_to_playlist(const std::string& path);
    // The same within what is left of one intake's limits.
    void add_to_playlist(const std::string& path, orvane::IntakeBudget& budget);
    // Hands each of `paths` to add_to_playlist, in order, within one set of
    // limits for them all, skipping those at which nothing exists when
    // asked. No failure leaves it: each ends the intake with a diagnostic
    // line, and the rows added until then stay.
    void take_in(const std::vector<std::string>& paths, bool skip_missing);
    void play_index(long index);
    void PlayManualURL(const std::string& url) override;
    // Takes in the command line's paths and plays the first entry; start-up
    // calls it right after showing the window, so the window is asked on
    // screen first and the engine opens the media while it maps. Runs once;
    // later calls do nothing.
    void LoadCommandLine();

    // ---- transport ---------------------------------------------------------
    void OnPlay();
    void OnPause();
    void OnStop();
    void OnPrev();
    void OnNext();
    void OnShuffle();
    void OnRepeat();
    void OnSetVolume();
    void OnSetTime();
    // Pause while playing, else Play.
    void OnPlayPause();
    // Five seconds on or back (not before the start), for media whose
    // length is known.
    void OnSeekForward();
    void OnSeekBack();
    // Silences the sound or gives it back; the volume slider keeps its
    // value and the label says so.
    void OnMute();
    void OnTimer();
    void OnPlayPlaylist(long row);
    // What the engine reported, delivered on the GUI thread.
    void OnEngineEvent(orvane::player::PlayerEvent event);

    // ---- commands, menu and keyboard ----------------------------------------
    // Runs one of the user's commands as its menu entry, button or shortcut
    // does.
    void RunCommand(orvane::player::Command command);
    void CreateMenuBar();
    void OnOpenFile();
    void OnOpenDir();
    void OnOpenURL();
    void OnExit();
    void OnAssociate();
    void OnKeyDown(wxKeyEvent& event);
    // Full screen on or off: the video alone fills the screen, and leaving
    // gives the window back its size, place and maximised state.
    void OnFullScreen();
    void OnLeaveFullScreen();
    void SetFullScreen(bool on);
    // Takes in what was dropped onto the window, in the drop's order, as
    // "Abrir Archivo..." takes files (a web address becomes a row of its
    // own), and plays the first row added.
    void TakeDropped(const std::vector<std::string>& locations);

    // ---- single instance ---------------------------------------------------
    void StartInstanceServer();
    void HandleExternalFiles(const std::vector<std::string>& paths);
    // A launch's paths as the listener hands them over (or the window's own
    // command line): a launch on its own goes to HandleExternalFiles, one
    // that came together with others (LaunchGathering) joins their playlist
    // in the order the launches were started, and the first row plays.
    // `raise`: the window is restored, raised and flagged, as a hand-off does.
    void TakeLaunch(const std::vector<std::string>& paths, const orvane::app::LaunchStamp& stamp,
                    bool raise = true);
    // The two halves of a hand-off: the playlist becomes the paths that
    // exist (nothing changes for an empty list) and the first plays; the
    // window is restored, raised and flagged.
    void ReplacePlaylist(const std::vector<std::string>& paths);
    void BringToFront();

    // ---- stations ----------------------------------------------------------
    void OnRadioDialog();
    void OnPublicRadioDialog();
    // Loads the station directory at `url` behind its loading dialog and
    // shows it (the public one is PUBLIC_RADIOS_URL). One at a time: a
    // request while one loads is ignored.
    void RequestStationDirectory(const std::string& url);
    // The request's result, posted; each destroys the request's loading
    // dialog `progress` first.
    void ShowPublicRadioDialog(const std::vector<orvane::radio::Station>& stations,
                               wxProgressDialog* progress = nullptr);
    void OnFetchError(const std::string& error_msg, wxProgressDialog* progress = nullptr);
    // The user pressed "Cancelar" on the loading dialog: it goes, nothing more.
    void OnFetchCancelled(wxProgressDialog* progress);

    // ---- updates -----------------------------------------------------------
    // Waits for the server on the calling thread; both the start-up and the
    // manual check run it on a task of its own (StartUpdateCheck).
    void CheckForUpdates(bool silent = true);
    void OnUpdateManual();
    void PromptUpdate(const std::string& version, const std::string& url) override;
    void StartDownload(const std::string& url, const std::string& filename);
    // `cancel` is asked to stop when the user cancels the download.
    wxProgressDialog* ShowProgressDialog(std::stop_source cancel = {}) override;
    void UpdateProgress(int percent) override;
    // `installer` is the download that left the file at `file_path`; only a
    // download's own installer can pass the check and be started.
    void FinalizeInstallation(const std::string& file_path,
                              std::shared_ptr<orvane::online::PendingInstaller> installer = {}) override;
    void OnDownloadFailed(const std::string& error_msg) override;
    void OnDownloadCancelled() override;

    // ---- notices -----------------------------------------------------------
    void StartNoticeScanner();
    void ShowNotice(const std::string& message);

    // ---- the desktop's media controls, screen saver and sleep -----------
    // What plays now, as the desktop is told of it.
    orvane::player::NowPlaying now_playing() const;
    // Tells the desktop (player/gui/desktop_integration.h); cheap when
    // nothing changed, so it is called wherever something may have.
    void PublishNowPlaying();
    // A command of the desktop's media controls, on the GUI thread.
    void OnMediaCommand(const orvane::player::MediaCommand& command);

    // ---- posting from background tasks ----------------------------------
    // Background tasks never touch the window: they post a call that runs on
    // the GUI thread with the window (post_to_window.h). Safe to call from
    // any thread.
    orvane::gui::WindowPoster<MediaPlayerFrame> poster() const { return frame_poster; }
    // The same, for the update's steps only.
    orvane::player::gui::PortPoster<orvane::player::gui::UpdateSteps> update_poster() const;

    // Read by tests and by the operations above.
    TalvikPlaylist* get_playlist() const { return playlist; }
    bool is_timer_running() const { return timer.IsRunning(); }
    orvane::player::Engine& get_player() { return *player; }
    long get_current_index() const { return current_index; }
    bool get_is_shuffle() const { return is_shuffle; }
    bool get_is_repeat() const { return is_repeat; }
    const std::string& get_current_meta_title() const { return current_meta_title; }
    wxPanel* get_video_panel() const { return video_panel; }
    wxSlider* get_timeslider() const { return timeslider; }
    wxSlider* get_vol_slider() const { return vol_slider; }
    wxStaticText* get_vol_label() const { return vol_label; }
    wxToggleButton* get_shuffle_btn() const { return shuffle_btn; }
    wxButton* get_repeat_btn() const { return repeat_btn; }
    bool get_is_muted() const { return is_muted; }
    bool pointer_is_hidden() const { return pointer_hidden; }

private:
    void InitUI();
    // The volume text and slider go on the button row when `bar_width`
    // holds the row with them, else on a line of their own below it.
    void PlaceVolume(int bar_width);
    // Sizes measured on the labels' texts in the current font (the repeat
    // button, the volume text) and the window's smallest size made from
    // them; again whenever the scale changes.
    void SizeToTexts();
    // Gives the frame the least size that holds the panel at least_panel.
    void ApplyLeastSize();
    // The least height of the video area in the smallest window, in
    // logical pixels.
    static constexpr int kMinVideoHeight = 150;
    void AddVolume(wxSizer* row);
    // A transport button of `command`, `width` logical pixels wide, bound
    // to it.
    wxButton* CommandButton(wxWindow* parent, orvane::player::Command command, int width);
    wxToggleButton* CommandToggle(wxWindow* parent, orvane::player::Command command, int width);
    // A command's button label; `on`: while the mode it switches is on.
    static wxString ButtonLabel(orvane::player::Command command, bool on = false);
    void BindTransport();
    void BindVideoOutput();
    void BindViewCommands();
    void BindDropTarget();
    void ShowPointer();
    void WatchPointer();
    // The names and tooltips screen readers and the pointer find on the
    // controls, and the position slider's time.
    void DescribeControls();
    void DescribePosition();
    void ShowVolume();
    void StartTimer();
    void StartDesktopIntegration();
    // The entry playing ended or failed for good: a dropped station is
    // opened again after a wait (RetryStream), anything else goes on by the
    // end rule (OnNext).
    void OnEntryEnded();
    void RetryStream();
    void CancelStreamRetry();
    // A paused video is shown as a still copy while the engine holds its
    // video (paused_still.cpp).
    void HoldPausedPicture();
    void DropStillIfReleased();
    void PaintVideoPanel();
    // The update check on its own task, which never reads the window:
    // silent at start, answering every outcome when asked by hand.
    void StartUpdateCheck(bool silent = true);
    // The update check's job, as both checks run it.
    orvane::online::UpdateCheckJob UpdateCheck() const;
    long random_index(long count);

    // Engine (constructor step 2); created once, kept for the window's life.
    std::unique_ptr<orvane::player::Engine> player;
    // The desktop's media controls and the hold on the screen saver and
    // sleep; made after the engine, gone before it.
    std::unique_ptr<orvane::player::NowPlayingListener> desktop;
    // The location play_index handed to the engine last.
    std::string playing_location;
    // The status the desktop was told last.
    orvane::player::PlaybackStatus published_status = orvane::player::PlaybackStatus::stopped;
    // The limits of the fetches the window starts.
    orvane::online::FetchLimitsFor fetch_limits_for;

    long current_index = -1;
    bool is_shuffle = false;
    bool is_repeat = false;
    bool is_muted = false;
    std::string current_meta_title;
    // The media's metadata may have changed since the title was last made
    // from it (a new entry, or the engine said so): the next tick while
    // playing reads it.
    bool meta_stale = false;
    std::vector<std::string> command_line;
    // When the window was made: the arrival of its own launch.
    std::chrono::steady_clock::time_point made_at = std::chrono::steady_clock::now();
    std::optional<orvane::app::LoopbackSocket> claimed_port;
    // The launches of the current opening, and the paths of each, in the
    // order they were started.
    orvane::app::LaunchGathering launches;
    std::vector<std::vector<std::string>> launch_paths;
    wxImage paused_still;
    // A public directory fetch is under way: its progress dialog holds off
    // input, yet a shortcut may still be delivered again while it loads (as
    // Windows does when the dialog takes the focus), and that must start no
    // second fetch.
    bool public_fetch_running = false;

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
    // In full screen the pointer hides after a while without moving.
    wxTimer pointer_timer;
    bool pointer_hidden = false;
    wxPoint pointer_at;
    std::chrono::steady_clock::time_point pointer_moved;
    // The position slider's spoken text was last made from this.
    std::string position_said;
    // The control bar's sizer, its button row and the volume's own line.
    wxBoxSizer* ctrl_sizer = nullptr;
    wxBoxSizer* btn_sizer = nullptr;
    wxBoxSizer* vol_row = nullptr;
    // The root panel's least size, and what the frame adds around it, as
    // last measured.
    wxSize least_panel;
    wxSize least_frame_extra = wxDefaultSize;

    std::string last_notice_file;
    wxTimer timer;
    // Where the file and folder choosers open: the folder last chosen in
    // either this run, the user's home before any (the working folder is
    // the program's own, a system folder once installed).
    std::string chooser_folder;
    // The tries of a dropped station, the wait before the next, and what
    // ended the last one (the engine's words).
    orvane::player::StreamRetry stream_retry;
    wxTimer retry_timer;
    std::string retry_reason;

    // The download progress dialog while one is open.
    wxProgressDialog* download_dlg = nullptr;

    // Made once on the GUI thread; background tasks get copies.
    orvane::gui::WindowPoster<MediaPlayerFrame> frame_poster;
    // The background jobs this window started, each asked to stop when the
    // window goes.
    orvane::app::JobCancels jobs;

    // Shuffle's source, seeded afresh on each run.
    std::mt19937 rng;
};
