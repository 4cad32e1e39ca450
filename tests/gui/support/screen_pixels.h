// Reading what the display shows, for tests that judge a window by its
// pixels as a user would see it.
#pragma once

#include <map>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/image.h>

class wxWindow;

namespace orvane::test {

// What the X server shows in `area` (screen coordinates). A wxScreenDC
// blit can hand back an old copy of the screen under GTK 3, so the GTK
// build reads the root window itself.
wxImage screen_pixels(const wxRect& area);
// The same for the screen area of `w`.
wxImage screen_pixels(wxWindow* w);

// The icons the top-level window `w` hands the window manager
// (_NET_WM_ICON), by size, each as straight-alpha ARGB pixels row by row;
// none where the system has no such property.
std::map<int, std::vector<unsigned long>> window_manager_icons(wxWindow* w);

}  // namespace orvane::test
