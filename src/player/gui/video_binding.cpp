// Binds the engine's video output to the video panel's native window.
#include <wx/panel.h>

#include "player/gui/media_player_frame.h"

#ifdef __WXGTK__
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#endif

void MediaPlayerFrame::BindVideoOutput() {
#if defined(__WXMSW__) || defined(__WXOSX__)
    player->set_window(reinterpret_cast<std::uintptr_t>(video_panel->GetHandle()));
#elif defined(__WXGTK__)
    // The panel has an X11 window only once realised, and it must be a
    // native one for the engine to draw into it.
    GtkWidget* widget = video_panel->GetHandle();
    gtk_widget_realize(widget);
    GdkWindow* window = gtk_widget_get_window(widget);
    if (window && GDK_IS_X11_WINDOW(window) && gdk_window_ensure_native(window)) {
        player->set_window(static_cast<std::uintptr_t>(gdk_x11_window_get_xid(window)));
    }
#endif
}
