// Full screen: the video alone on the whole screen, the pointer hidden
// while it rests over it, and the window as it was on leaving.
#pragma once

#include <chrono>

#include <wx/gdicmn.h>
#include <wx/timer.h>

class wxFrame;
class wxPanel;
class wxSizer;

namespace orvane::player::gui {

// What full screen hides and shows of the window's layout.
struct FullScreenLayout {
    wxPanel* root = nullptr;
    wxPanel* video = nullptr;
    // The control bar, in the column of the video.
    wxPanel* controls = nullptr;
    wxSizer* video_column = nullptr;
    // The playlist column, in the root's sizer.
    wxSizer* side_column = nullptr;
    wxSizer* root_sizer = nullptr;
};

class FullScreen {
public:
    // A double click on the video switches it.
    FullScreen(wxFrame& frame, const FullScreenLayout& layout);

    void toggle();
    void leave() { set(false); }
    // On: the video alone fills the screen; off gives the window back its
    // size, place and maximised state.
    void set(bool on);
    bool pointer_hidden() const { return pointer_hidden_; }

private:
    void watch_pointer();
    void show_pointer();

    wxFrame& frame_;
    FullScreenLayout layout_;
    // In full screen the pointer hides after a while without moving.
    wxTimer pointer_timer_;
    bool pointer_hidden_ = false;
    wxPoint pointer_at_;
    std::chrono::steady_clock::time_point pointer_moved_;
};

}  // namespace orvane::player::gui
