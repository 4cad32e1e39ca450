// Full screen: the video alone on the whole screen, the pointer hidden
// while it rests, and the window as it was on leaving.
#include <chrono>

#include <wx/cursor.h>
#include <wx/utils.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "player/command_table.h"
#include "player/gui/media_player_frame.h"

namespace {

// How long the pointer may rest over the full-screen video before it
// hides, and how often its place is looked at: polled rather than told by
// motion events, which over the engine's picture window never reach the
// video panel.
constexpr auto POINTER_REST = std::chrono::milliseconds(2000);
constexpr int POINTER_POLL_MS = 200;

}  // namespace

void MediaPlayerFrame::BindViewCommands() {
    video_panel->Bind(wxEVT_LEFT_DCLICK,
                      [this](wxMouseEvent&) { RunCommand(orvane::player::Command::full_screen); });
    // An identifier of its own: the refresh timer answers to the default one.
    pointer_timer.SetOwner(this, wxWindow::NewControlId());
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { WatchPointer(); }, pointer_timer.GetId());
}

void MediaPlayerFrame::WatchPointer() {
    const auto now = std::chrono::steady_clock::now();
    const wxPoint at = wxGetMousePosition();
    if (at != pointer_at) {
        pointer_at = at;
        pointer_moved = now;
        ShowPointer();
    } else if (!pointer_hidden && now - pointer_moved >= POINTER_REST) {
        video_panel->SetCursor(wxCursor(wxCURSOR_BLANK));
        pointer_hidden = true;
    }
}

void MediaPlayerFrame::ShowPointer() {
    if (!pointer_hidden) return;
    video_panel->SetCursor(wxCursor(wxCURSOR_ARROW));
    pointer_hidden = false;
}

void MediaPlayerFrame::OnFullScreen() { SetFullScreen(!IsFullScreen()); }

void MediaPlayerFrame::OnLeaveFullScreen() { SetFullScreen(false); }

void MediaPlayerFrame::SetFullScreen(bool on) {
    if (on == IsFullScreen()) return;
    left_sizer->Show(ctrl_panel, !on);
    main_sizer->Show(side_column, !on);
    // The toolkit keeps the window's size, place and maximised state for
    // the way back, and hides the menu bar meanwhile.
    ShowFullScreen(on, wxFULLSCREEN_ALL);
    root_panel->Layout();
    if (on) {
        // The focused control may have been hidden with its column; the
        // keys must still reach the window.
        video_panel->SetFocus();
        pointer_at = wxGetMousePosition();
        pointer_moved = std::chrono::steady_clock::now();
        pointer_timer.Start(POINTER_POLL_MS);
    } else {
        pointer_timer.Stop();
        ShowPointer();
    }
}
