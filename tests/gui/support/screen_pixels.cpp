#include "gui/support/screen_pixels.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/window.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace orvane::test {

wxImage screen_pixels(const wxRect& area) {
#ifdef __WXGTK__
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), area.x, area.y,
                                                 area.width, area.height);
    if (!shot) return {};
    wxImage img(area.width, area.height);
    const int stride = gdk_pixbuf_get_rowstride(shot);
    const int channels = gdk_pixbuf_get_n_channels(shot);
    const guchar* pixels = gdk_pixbuf_get_pixels(shot);
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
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

}  // namespace orvane::test
