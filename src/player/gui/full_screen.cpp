#include "player/gui/full_screen.h"

#include <chrono>

#include <wx/cursor.h>
#include <wx/utils.h>
#include <wx/panel.h>
#include <wx/frame.h>
#include <wx/sizer.h>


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

namespace orvane::player::gui {

FullScreen::FullScreen(wxFrame& frame, const FullScreenLayout& layout)
    : frame_(frame), layout_(layout) {
    layout_.video->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { toggle(); });
    // An identifier of its own: the refresh timer answers to the default one.
    pointer_timer_.SetOwner(&frame_, wxWindow::NewControlId());
    frame_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { watch_pointer(); }, pointer_timer_.GetId());
}

void FullScreen::watch_pointer() {
    const auto now = std::chrono::steady_clock::now();
    const wxPoint at = wxGetMousePosition();
    if (at != pointer_at_) {
        pointer_at_ = at;
        pointer_moved_ = now;
        show_pointer();
    } else if (!pointer_hidden_ && now - pointer_moved_ >= POINTER_REST) {
        set_pointer_hidden(layout_.video, true);
        pointer_hidden_ = true;
    }
}

void FullScreen::show_pointer() {
    if (!pointer_hidden_) return;
    set_pointer_hidden(layout_.video, false);
    pointer_hidden_ = false;
}

void FullScreen::toggle() { set(!frame_.IsFullScreen()); }

void FullScreen::set(bool on) {
    if (on == frame_.IsFullScreen()) return;
    layout_.video_column->Show(layout_.controls, !on);
    layout_.root_sizer->Show(layout_.side_column, !on);
    // The toolkit keeps the window's size, place and maximised state for
    // the way back, and hides the menu bar meanwhile.
    frame_.ShowFullScreen(on, wxFULLSCREEN_ALL);
    layout_.root->Layout();
    if (on) {
        // The focused control may have been hidden with its column; the
        // keys must still reach the window.
        layout_.video->SetFocus();
        pointer_at_ = wxGetMousePosition();
        pointer_moved_ = std::chrono::steady_clock::now();
        pointer_timer_.Start(POINTER_POLL_MS);
    } else {
        pointer_timer_.Stop();
        show_pointer();
    }
}

}  // namespace orvane::player::gui
