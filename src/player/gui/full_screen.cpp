// Full screen: the video alone on the whole screen, the pointer hidden
// while it rests, and the window as it was on leaving.
#include <chrono>

#include <wx/cursor.h>
#include <wx/utils.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "player/command_table.h"
#include "player/gui/media_player_frame.h"

#ifdef __WXGTK__
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#endif

namespace {

// Hides or shows the pointer over the video panel. Over the engine's
// picture the pointer is in the engine's own X window, where GTK no
// longer follows it and leaves the panel's cursor as it last set it; the
// cursor is then set on the panel's native window itself, which the
// engine's window takes its cursor from.
void set_pointer_hidden(wxWindow* video_panel, bool hidden) {
    video_panel->SetCursor(hidden ? wxCursor(wxCURSOR_BLANK) : wxNullCursor);
#ifdef __WXGTK__
    GdkWindow* window = gtk_widget_get_window(video_panel->GetHandle());
    if (!window || !GDK_IS_X11_WINDOW(window) || !gdk_window_has_native(window)) return;
    Display* display = GDK_WINDOW_XDISPLAY(window);
    const Window xid = gdk_x11_window_get_xid(window);
    if (hidden) {
        GdkCursor* blank =
            gdk_cursor_new_for_display(gdk_window_get_display(window), GDK_BLANK_CURSOR);
        XDefineCursor(display, xid, gdk_x11_cursor_get_xcursor(blank));
        g_object_unref(blank);  // the server keeps the cursor while a window uses it
    } else {
        XUndefineCursor(display, xid);
    }
    XFlush(display);
#endif
}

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
        set_pointer_hidden(video_panel, true);
        pointer_hidden = true;
    }
}

void MediaPlayerFrame::ShowPointer() {
    if (!pointer_hidden) return;
    set_pointer_hidden(video_panel, false);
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
