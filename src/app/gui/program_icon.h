// The program's own icon for its windows' title bars, the task switcher and
// the taskbar, in every size the system may ask for.
#pragma once

#include <wx/iconbndl.h>

class wxTopLevelWindow;

namespace orvane::gui {

// Windows: the executable's first icon group; elsewhere the sizes built
// into the program from the same drawing.
wxIconBundle program_icons();
// Gives `window` the program's icons.
void set_program_icons(wxTopLevelWindow& window);

}  // namespace orvane::gui
