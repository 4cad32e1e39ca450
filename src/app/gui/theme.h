// The dark palette of the main window and both station dialogs. Buttons,
// sliders and menus are left to the platform's look.
#pragma once

#include <wx/colour.h>

namespace orvane::gui::theme {

// The main window's root panel and the station dialogs.
inline wxColour window_background() { return wxColour(0x1a, 0x1a, 0x1a); }
// Lists: the playlist and the station lists.
inline wxColour list_background() { return wxColour(0x12, 0x12, 0x12); }
inline wxColour video_background() { return wxColour(0x00, 0x00, 0x00); }
inline wxColour control_bar_background() { return wxColour(0x25, 0x25, 0x25); }
// Text in the station dialogs and on the volume label.
inline wxColour text() { return wxColour(0xff, 0xff, 0xff); }
inline wxColour playlist_text() { return wxColour(0xcc, 0xcc, 0xcc); }
// A playlist row that could not be played: greyed, still readable.
inline wxColour playlist_unplayable_text() { return wxColour(0x70, 0x70, 0x70); }
inline wxColour playlist_caption() { return wxColour(0xf9, 0x73, 0x16); }

}  // namespace orvane::gui::theme
