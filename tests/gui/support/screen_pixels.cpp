/*
 * Captures screen areas as images and reads a window's icons back from the X server. The window
 * overload only works out a rectangle and hands it to the area one. Under GTK both readers go
 * through GDK or Xlib, and each frees the buffer it was given once the values are copied out.
 */
#include "gui/support/screen_pixels.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/window.h>

#ifdef __WXGTK__
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#endif

namespace orvane::test {

wxImage screen_pixels(const wxRect& area) {
#ifdef __WXGTK__
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), area.x, area.y,
                                                 area.width, area.height);
    // A failed capture gives an invalid image, which callers can tell by IsOk().
    if (!shot) return {};
    wxImage img(area.width, area.height);
    const int stride = gdk_pixbuf_get_rowstride(shot);
    const int channels = gdk_pixbuf_get_n_channels(shot);
    const guchar* pixels = gdk_pixbuf_get_pixels(shot);
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            // Rows may be padded, so they are stepped by stride: with 3 channels and a stride of
            // 32, pixel (2, 1) starts at byte 38. A fourth channel is skipped.
            const guchar* p = pixels + y * stride + x * channels;
            img.SetRGB(x, y, p[0], p[1], p[2]);
        }
    }
    g_object_unref(shot);
    return img;
#else
    wxScreenDC screen;
    wxBitmap shot(area.width, area.height);
    wxMemoryDC mem(shot);
    mem.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    mem.SelectObject(wxNullBitmap);
    return shot.ConvertToImage();
#endif
}

wxImage screen_pixels(wxWindow* w) { return screen_pixels(w->GetScreenRect()); }

std::map<int, std::vector<unsigned long>> window_manager_icons(wxWindow* w) {
    std::map<int, std::vector<unsigned long>> icons;
#ifdef __WXGTK__
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w->GetHandle()));
    // There is no GdkWindow until the widget is realized.
    if (!gdk || !GDK_IS_X11_WINDOW(gdk)) return icons;
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(gdk));
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, GDK_WINDOW_XID(gdk), XInternAtom(display, "_NET_WM_ICON", False),
                           0, 1 << 22, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) != Success || !data) {
        return icons;
    }
    // Xlib hands 32-bit items as longs.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    // Each icon is width, height, then its pixels: a 16x16 one takes 258 items, so the next starts
    // at 258.
    for (unsigned long i = 0; i + 2 <= count;) {
        const unsigned long width = values[i], height = values[i + 1];
        // A non-square or cut-off icon ends the reading; those before it are kept.
        if (width != height || i + 2 + width * height > count) break;
        icons[int(width)].assign(values + i + 2, values + i + 2 + width * height);
        i += 2 + width * height;
    }
    XFree(data);
#else
    (void)w;
#endif
    return icons;
}

}  // namespace orvane::test
