#include "app/gui/program_icon.h"

#include <wx/toplevel.h>

#include "app/diagnostics.h"

#ifdef __WXMSW__
#include <wx/msw/private.h>
#else
#include <wx/image.h>
#include <wx/mstream.h>

#include "program_icon_pngs.h"
#endif

namespace orvane::gui {

wxIconBundle program_icons() {
#ifdef __WXMSW__
    // Every size of the group, so each scale's title bar and taskbar take
    // their own instead of a stretched one. A build without the program's
    // resources shows the system's icon rather than the toolkit's error box.
    if (!::FindResourceW(wxGetInstance(), L"ORVANE_APP", RT_GROUP_ICON)) {
        diagnostic("No se encontraron los iconos del programa: el ejecutable no los contiene");
        return {};
    }
    return wxIconBundle("ORVANE_APP", wxGetInstance());
#else
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxIconBundle icons;
    for (const ProgramIconPng& png : program_icon_pngs) {
        wxMemoryInputStream in(png.data, png.size);
        wxImage image(in, wxBITMAP_TYPE_PNG);
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(image));
        icons.AddIcon(icon);
    }
    return icons;
#endif
}

void set_program_icons(wxTopLevelWindow& window) { window.SetIcons(program_icons()); }

}  // namespace orvane::gui
