// Binds the engine's video output to the video panel's native window.
#include <wx/panel.h>

#include "player/gui/media_player_frame.h"

#ifdef __WXGTK__
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace {

// Realises a top-level window that has not been shown yet without letting
// GTK lay it out. GTK takes a window whose allocation is still its initial
// 1-pixel one for a window never laid out, allocates the whole tree at a
// guessed size and queues a resize; after that, widgets that ask for a new
// allocation on their own never get it until the window's size changes: a
// slider set from the program keeps its knob where it was drawn first and a
// relabelled button is drawn blank. wx realises its windows the same way,
// with a placeholder width, for its own reasons.
void realize_without_layout(GtkWidget* toplevel) {
    if (gtk_widget_get_realized(toplevel)) return;
    GtkAllocation alloc;
    gtk_widget_get_allocation(toplevel, &alloc);
    const bool never_laid_out = alloc.width == 1;
    if (never_laid_out) {
        alloc.width = 2;
        gtk_widget_set_allocation(toplevel, &alloc);
    }
    gtk_widget_realize(toplevel);
    if (never_laid_out) {
        alloc.width = 1;
        gtk_widget_set_allocation(toplevel, &alloc);
    }
}

}  // namespace
#endif

void MediaPlayerFrame::BindVideoOutput() {
#if defined(__WXMSW__) || defined(__WXOSX__)
    player->set_window(reinterpret_cast<std::uintptr_t>(video_panel->GetHandle()));
#elif defined(__WXGTK__)
    // The panel has an X11 window only once realised, and it must be a
    // native one for the engine to draw into it. Realising the panel realises
    // the frame first, which must not lay the hidden frame out.
    realize_without_layout(GetHandle());
    GtkWidget* widget = video_panel->GetHandle();
    gtk_widget_realize(widget);
    GdkWindow* window = gtk_widget_get_window(widget);
    if (window && GDK_IS_X11_WINDOW(window) && gdk_window_ensure_native(window)) {
        player->set_window(static_cast<std::uintptr_t>(gdk_x11_window_get_xid(window)));
    }
#endif
}
